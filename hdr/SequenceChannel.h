#pragma once
// Which channel the exposure scales of a sequence refer to: all three together
// (one common scale per image, measured on luminance) or one of them.
enum SequenceChannel { AllChannels = 0, RedChannel = 1, GreenChannel = 2, BlueChannel = 3 };

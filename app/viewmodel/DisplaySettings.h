#pragma once
// Display settings shared by every image view for one run (user-interface
// thread only).
#include "image/BitmapInfoHeader.h"  // COLORREF
#include "image/ByteImage.h"         // ChannelMask: 1 red, 2 green, 4 blue

// Painted around the image, and over the whole view when there is no image.
constexpr COLORREF DisplayBackgroundColour = 5 | (0 << 8) | (74 << 16);

// The colour chooser's custom colours for the negative colour, kept between uses.
extern COLORREF NegativeCustomColours[16];
// Those of the sepia command's chooser, likewise kept for the whole run.
extern COLORREF SepiaCustomColours[16];

// How views draw their selection.
enum CropAreaMode { CropNone = 0, CropInvert = 1, CropBlack = 2 };
struct SelectionDrawOptions {
  bool dashedOutline = true;
  bool circle = false;
  int cropAreaMode = CropNone;
  bool restrictToImage = true;
};
extern SelectionDrawOptions SelectionOptions;

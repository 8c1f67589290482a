#pragma once
// The C conversions the prompts use, with one difference: an integer text too
// long for an int saturates instead of overflowing.
int TextToInt(const char* text);
float TextToFloat(const char* text);

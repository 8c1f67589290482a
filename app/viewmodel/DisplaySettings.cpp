#include "app/viewmodel/DisplaySettings.h"

// Very dark colours first, so that a negative colour can sit just above black.
COLORREF NegativeCustomColours[16] = {
    0x000000, 0x111111, 0x110000, 0x001100, 0x000011, 0x111100, 0x001111, 0x110011,
    0,        0,        0,        0,        0,        0,        0,        0};

// Dark tints for sepia, each with 17 in its top byte.
COLORREF SepiaCustomColours[16] = {
    0x11000000, 0x11111111, 0x11110000, 0x11001100, 0x11000011, 0x11111100, 0x11001111, 0x11110011,
    0,          0,          0,          0,          0,          0,          0,          0};

SelectionDrawOptions SelectionOptions;

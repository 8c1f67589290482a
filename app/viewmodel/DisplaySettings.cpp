#include "app/viewmodel/DisplaySettings.h"

// Very dark colours first, so that a negative colour can sit just above black.
COLORREF NegativeCustomColours[16] = {
    0x000000, 0x111111, 0x110000, 0x001100, 0x000011, 0x111100, 0x001111, 0x110011,
    0,        0,        0,        0,        0,        0,        0,        0};

SelectionDrawOptions SelectionOptions;

#pragma once
// Where a top-level window goes: centred on its owner, then moved inside the
// usable screen. Plain arithmetic on rectangles (right and bottom exclusive),
// so it is tested without a window system.
#include <algorithm>

#include "platform/Types.h"

// A width × height window centred on owner, then shifted as little as needed
// to lie inside screen; one larger than the screen keeps its top-left corner
// on it, so its caption can still be reached.
inline CRect CentredInside(const CRect& owner, int width, int height, const CRect& screen) {
  int left = owner.left + (owner.Width() - width) / 2;
  int top = owner.top + (owner.Height() - height) / 2;
  left = std::max(screen.left, std::min(left, screen.right - width));
  top = std::max(screen.top, std::min(top, screen.bottom - height));
  return CRect(left, top, left + width, top + height);
}

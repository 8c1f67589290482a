#pragma once
// The inclusive image-pixel corners of a rectangular selection: what the view
// edits and what the operations on a selection read. Mouse editing keeps
// x0 ≤ x1 and y0 ≤ y1; corners typed in may come in any order, and either may
// lie outside the image.

struct SelectionCorners {
  int x0 = 0, y0 = 0, x1 = 1, y1 = 1;
  bool operator==(const SelectionCorners& o) const {
    return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
  }
};

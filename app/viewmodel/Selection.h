#pragma once
// The image view's rectangular selection: its screen rectangles, the mouse's
// hit tests, moves and resizes, and the lists of rectangles its drawing
// inverts or fills. Corners are inclusive image pixels.
#include <vector>

#include "app/viewmodel/ViewGeometry.h"
#include "image/SelectionCorners.h"

enum class GrabX { None, X0, X1 };
enum class GrabY { None, Y0, Y1 };

struct SelectionState {
  bool active = false;
  SelectionCorners corners;
  GrabX grabX = GrabX::None;
  GrabY grabY = GrabY::None;
  int moveOffsetX = 0, moveOffsetY = 0;
  bool moving = false;
};

// The screen rectangle of the selection; right and bottom lie one past the
// last covered screen pixel.
ViewRect SelectionClientRect(const SelectionCorners& c, float zoom, ViewPoint origin);
// The image on screen: origin to origin + display size × zoom.
ViewRect ImageClientRect(int width, int height, float zoom, ViewPoint origin);
// Strictly within r grown by margin on every side.
bool WithinGrown(const ViewRect& r, ViewPoint p, int margin);

// The image column and row while dragging: truncated toward zero.
ViewPoint DragPixelAt(ViewPoint p, float zoom, ViewPoint origin);

enum class PressOutcome { Dropped, Resizing, Moving };
// A left press at p on an existing selection: drops it when p is more than 5
// pixels outside, otherwise grabs the edges within 5 pixels (a resize) or, away
// from the edges, starts a move.
PressOutcome PressOnSelection(SelectionState* s, ViewPoint p, float zoom, ViewPoint origin);

// A drag with the left button down and an edge grabbed: moves (space bar held
// or a move in progress) or resizes, swapping corners that cross and, when
// restrict is set, clamping to the display image of width × height. Returns
// whether anything was grabbed (the corners may still be unchanged).
bool DragSelection(SelectionState* s, ViewPoint p, float zoom, ViewPoint origin, bool spaceHeld,
                   bool restrict, int width, int height);

// The first move with the left button down and no selection: a one-pixel
// selection under p, its x1 and y1 grabbed.
void StartSelection(SelectionState* s, ViewPoint p, float zoom, ViewPoint origin, bool restrict,
                    int width, int height);

// The release of the left button: grabs and the move end.
void EndDrag(SelectionState* s);

enum class SizingCursor { None, Horizontal, Vertical, DiagonalNwSe, DiagonalNeSw };
// The sizing cursor for the mouse at p over a selection on screen at r.
SizingCursor SizingCursorAt(const ViewRect& r, ViewPoint p);

// The whole-image selection of a display image of width × height.
SelectionCorners AllOf(int width, int height);

// Rectangles covering exactly a minus b, disjoint (up to four).
std::vector<ViewRect> RectMinus(const ViewRect& a, const ViewRect& b);
// Rectangles covering exactly the pixels in one of a and b but not both.
std::vector<ViewRect> RectDifference(const ViewRect& a, const ViewRect& b);
ViewRect RectIntersection(const ViewRect& a, const ViewRect& b);

// The Invert crop mode: exactly the image outside the selection, also when the
// selection reaches beyond the image.
std::vector<ViewRect> InvertedBands(const ViewRect& image, const ViewRect& selection);
// What a move in the Invert crop mode inverts: the image part of the pixels in
// exactly one of the two selections.
std::vector<ViewRect> InvertedMoveBands(const ViewRect& image, const ViewRect& newSelection,
                                        const ViewRect& oldSelection);
// The Black crop mode: the image outside the selection, each band clipped to it.
std::vector<ViewRect> BlackBands(const ViewRect& image, const ViewRect& selection);
// A move in the Black crop mode fills the part of the old selection (clamped to
// the image) that the new one leaves.
std::vector<ViewRect> BlackMoveBands(const ViewRect& image, const ViewRect& newSelection,
                                     const ViewRect& oldSelection);

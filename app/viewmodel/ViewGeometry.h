#pragma once
// The view's painting and navigation arithmetic over its zoom, origin, client
// rectangle and image size. Rectangles have exclusive right and bottom edges.
#include <cstdint>

struct ViewRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const ViewRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

struct ViewPoint {
  int x = 0, y = 0;
  bool operator==(const ViewPoint& o) const { return x == o.x && y == o.y; }
};

constexpr float kMinZoom = 1.0f / 256.0f;
constexpr float kMaxZoom = 1024.0f;

// What one paint of an area draws: a stretched blit of whole source pixels
// (when any is visible) and the background bands around it.
struct PaintPlan {
  bool blit = false;
  // Destination rectangle in client pixels.
  int x = 0, y = 0, width = 0, height = 0;
  // Source rectangle of the bottom-up display image: column, row counted from
  // the bottom, and size.
  int srcX = 0, srcYFromBottom = 0, srcWidth = 0, srcHeight = 0;
  ViewRect bands[4];
  int bandCount = 0;
  // The first source row counted from the top, for readers of a top-down copy.
  int SrcTopRow(int imageHeight) const { return imageHeight - srcYFromBottom - srcHeight; }
};

// The paint of area for a display image of imageWidth × imageHeight shown at
// zoom with image pixel (0, 0) at origin. When magnifying, clips are whole
// image pixels so a partly visible pixel is drawn whole. An empty display
// image gives one band covering area.
PaintPlan PlanPaint(int imageWidth, int imageHeight, float zoom, ViewPoint origin,
                    const ViewRect& area);

// Saturating conversions: values out of range (and NaN, as 0) never reach an
// undefined float-to-int conversion.
int TruncToInt(double v);
int ClampToInt(int64_t v);

// Zoom doubling and halving about an anchor; false (nothing changed) at the
// limits, which are tested before the change.
bool ZoomInAbout(float* zoom, ViewPoint* origin, ViewPoint anchor);
bool ZoomOutAbout(float* zoom, ViewPoint* origin, ViewPoint anchor);
// The image centre on screen: the anchor of the Ctrl + and Ctrl − keys.
ViewPoint ImageCentreOnScreen(int imageWidth, int imageHeight, float zoom, ViewPoint origin);

// The origin that centres the image in client.
ViewPoint CentredOrigin(int imageWidth, int imageHeight, float zoom, const ViewRect& client);

// The step of the scrolling keys: an eighth of the client size, a half with Ctrl.
int ScrollStep(int clientExtent, bool ctrl);

// The child frame's new window rectangle (in the MDI client's coordinates) so
// that its client area shows the whole image at zoom, kept inside mdiClient.
// client is the view's current client rectangle, frame the frame's current
// rectangle.
ViewRect FitFrameToImage(int imageWidth, int imageHeight, float zoom, const ViewRect& client,
                         const ViewRect& frame, const ViewRect& mdiClient);

// The image column and row under client point p (floor, in double precision).
ViewPoint ImagePixelAt(ViewPoint p, float zoom, ViewPoint origin);

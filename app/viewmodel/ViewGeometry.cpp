/*
 * Turns zoom, origin and rectangles into paint plans, zoom steps and pixel lookups, keeping no
 * state between calls. Screen coordinates scaled by zoom are worked out in 64-bit or double and
 * pass through ClampToInt or TruncToInt on the way back to int. PlanPaint's clip mask counts on a
 * magnifying zoom being a power of two, which ZoomInAbout and ZoomOutAbout preserve by doubling
 * and halving.
 */
#include "app/viewmodel/ViewGeometry.h"

#include <climits>
#include <cmath>

int TruncToInt(double v) {
  // NaN compares false with both limits, so without this test it would reach the cast.
  if (std::isnan(v)) return 0;
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(v);
}

int ClampToInt(int64_t v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}

PaintPlan PlanPaint(int imageWidth, int imageHeight, float zoom, ViewPoint origin,
                    const ViewRect& area) {
  PaintPlan plan;
  auto addBand = [&plan](int64_t l, int64_t t, int64_t r, int64_t b) {
    plan.bands[plan.bandCount++] = ViewRect{ClampToInt(l), ClampToInt(t), ClampToInt(r),
                                            ClampToInt(b)};
  };
  if (imageWidth <= 0 || imageHeight <= 0) {
    addBand(area.left, area.top, area.right, area.bottom);
    return plan;
  }
  // 64-bit throughout: the largest image at the largest zoom is 2^30 pixels on screen.
  const double z = zoom;
  int64_t X = origin.x, Y = origin.y;
  int64_t W = int64_t(imageWidth * z), H = int64_t(imageHeight * z);
  int64_t xs = 0, ys = 0;
  // When magnifying, clip amounts are rounded down to whole image pixels.
  const int64_t m = ~int64_t(z - 1.0);
  // At zoom 4 the mask is ~3, so an image top 10 pixels above the area gives c = 8: two whole rows
  // are skipped and the third starts 2 pixels above the area. At zoom 1 or less the mask has all
  // bits set and rounds nothing. A negative distance stays negative and clips nothing.
  int64_t c = (area.top - Y) & m;
  if (c > 0) {
    Y += c;
    H -= c;
  }
  c = (Y + H - area.bottom) & m;
  if (c > 0) {
    H -= c;
    // Source rows count from the bottom, so the bottom clip sets the source offset while the top
    // clip only shortens H.
    ys = int64_t(double(c) / z);
  }
  c = (area.left - X) & m;
  if (c > 0) {
    W -= c;
    X += c;
    xs = int64_t(double(c) / z);
  }
  c = (X + W - area.right) & m;
  if (c > 0) W -= c;
  // Whole source pixels, counting a partly visible one when magnifying.
  const double t = z > 1.0 ? z - 1.0 : 0.0;
  const int64_t sw = int64_t((double(W) + t) / z), sh = int64_t((double(H) + t) / z);
  W = int64_t(double(sw) * z);
  H = int64_t(double(sh) * z);
  if (W > 0 && H > 0) {
    plan.blit = true;
    plan.x = ClampToInt(X);
    plan.y = ClampToInt(Y);
    plan.width = ClampToInt(W);
    plan.height = ClampToInt(H);
    plan.srcX = ClampToInt(xs);
    plan.srcYFromBottom = ClampToInt(ys);
    plan.srcWidth = ClampToInt(sw);
    plan.srcHeight = ClampToInt(sh);
  }
  // With the image in view, the top and bottom bands span the full width and the side bands only
  // rows Y to Y + H, so no pixel is filled twice.
  if (area.top < Y) addBand(area.left, area.top, area.right, Y);
  if (Y + H < area.bottom) addBand(area.left, Y + H, area.right, area.bottom);
  if (area.left < X) addBand(area.left, Y, X, Y + H);
  if (X + W < area.right) addBand(X + W, Y, area.right, Y + H);
  return plan;
}

bool ZoomInAbout(float* zoom, ViewPoint* origin, ViewPoint anchor) {
  if (!(*zoom < kMaxZoom)) return false;
  // Doubling the distance from the anchor keeps the image point under it in place: origin 10 with
  // anchor 30 becomes -10.
  origin->x = ClampToInt(2 * int64_t(origin->x) - anchor.x);
  origin->y = ClampToInt(2 * int64_t(origin->y) - anchor.y);
  *zoom *= 2.0f;
  return true;
}

bool ZoomOutAbout(float* zoom, ViewPoint* origin, ViewPoint anchor) {
  if (!(*zoom > kMinZoom)) return false;
  // Integer division truncates toward zero, as the anchor rule wants.
  origin->x = ClampToInt(anchor.x + (int64_t(origin->x) - anchor.x) / 2);
  // An odd distance loses its half pixel, so zooming out and back in can shift the origin: with
  // anchor 30, 11 becomes 21, then 12.
  origin->y = ClampToInt(anchor.y + (int64_t(origin->y) - anchor.y) / 2);
  *zoom *= 0.5f;
  return true;
}

ViewPoint ImageCentreOnScreen(int imageWidth, int imageHeight, float zoom, ViewPoint origin) {
  return ViewPoint{TruncToInt(imageWidth * double(zoom) * 0.5 + origin.x),
                   TruncToInt(imageHeight * double(zoom) * 0.5 + origin.y)};
}

ViewPoint CentredOrigin(int imageWidth, int imageHeight, float zoom, const ViewRect& client) {
  const int cx = client.left + client.right / 2;
  const int cy = client.top + client.bottom / 2;
  return ViewPoint{TruncToInt(cx - imageWidth * double(zoom) * 0.5),
                   TruncToInt(cy - imageHeight * double(zoom) * 0.5)};
}

int ScrollStep(int clientExtent, bool ctrl) { return ctrl ? clientExtent / 2 : clientExtent / 8; }

ViewRect FitFrameToImage(int imageWidth, int imageHeight, float zoom, const ViewRect& client,
                         const ViewRect& frame, const ViewRect& mdiClient) {
  ViewRect f = frame;
  // The frame grows by what the client area lacks, which preserves its borders: a client 300 wide,
  // a frame right edge of 330 and a 400-pixel image give 430.
  f.right = TruncToInt(imageWidth * double(zoom) - client.right + f.right);
  f.bottom = TruncToInt(imageHeight * double(zoom) - client.bottom + f.bottom);
  if (f.left < mdiClient.left) {
    const int d = mdiClient.left - f.left;
    f.left += d;
    f.right += d;
  }
  if (f.top < mdiClient.top) {
    const int d = mdiClient.top - f.top;
    f.top += d;
    f.bottom += d;
  }
  // Move left (up) as far as the client's edge allows, then cut to the client.
  if (f.right > mdiClient.right) {
    // With mdiClient from 0 to 800, a frame from 50 to 880 overshoots by 80 but can move only 50,
    // so it ends as 0 to 800.
    const int d = f.right - mdiClient.right < f.left ? f.right - mdiClient.right : f.left;
    f.left -= d;
    f.right = mdiClient.right;
  }
  if (f.bottom > mdiClient.bottom) {
    const int d = f.bottom - mdiClient.bottom < f.top ? f.bottom - mdiClient.bottom : f.top;
    f.top -= d;
    f.bottom = mdiClient.bottom;
  }
  return f;
}

ViewPoint ImagePixelAt(ViewPoint p, float zoom, ViewPoint origin) {
  // Floor keeps points just left of or above the image outside it: one pixel left at zoom 4 is
  // -0.25, hence column -1, where truncation would give 0.
  return ViewPoint{TruncToInt(std::floor((double(p.x) - origin.x) / zoom)),
                   TruncToInt(std::floor((double(p.y) - origin.y) / zoom))};
}

/*
 * Combines up to four images pixel by pixel into a new one. ApplyImage validates the operation and
 * the sizes, allocates a local result, lets Compute pick the formula and swaps the result into the
 * target. Compute mostly hands a per-pixel function to Combine, which splits the rows over
 * threads, gathers the input pixels and writes the answers. PerComponent applies one scalar
 * formula to red, green and blue, while Blend, Larger and Smaller take whole pixels because they
 * do not treat the components alike.
 */
#include "ops/Arithmetic.h"

#include <cfloat>
#include <cmath>

#include "image/ParallelRows.h"

const char* const kApplyImageOpTexts[kApplyImageOpCount] = {
    "A + B", "A - B",          "A * B",          "A / B",   "| A |",
    "A * C + B * (1-C)", "A + B + C + D", "Panorama Blend", "Maximum", "Minimum"};
const char* const kApplyImageTargetTexts[kApplyImageTargetCount] = {
    "New Image", "Image A", "Image B", "Image C", "Image D"};
const char kApplyImageNewTitle[] = "导致";
const char kApplyImageErrorCaption[] = "Error";

namespace {

bool SameSize(const FloatImage& x, const FloatImage& y) {
  return x.width == y.width && x.height == y.height;
}

// Every pixel of result from the pixels at the same place in the inputs; only
// the inputs that op reads are touched.
// Pixels are independent, so any split of the rows gives the same bits.
template <typename PixelFn>
void Combine(FloatImage& result, const FloatImage* const inputs[4], int inputCount, PixelFn fn) {
  ParallelRows(result.height, MinRowsForWork(result.width, task_grain::kArithmeticPixels), [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      FloatPixel* out = result.rows[y];
      const FloatPixel* in[4] = {};
      for (int k = 0; k < inputCount; ++k) in[k] = inputs[k]->rows[y];
      for (int x = 0; x < result.width; ++x) {
        // Entries from inputCount on receive no image data, so fn must not use them; the count
        // given in Compute has to cover every parameter its formula reads.
        FloatPixel p[4];
        for (int k = 0; k < inputCount; ++k) p[k] = in[k][x];
        out[x] = fn(p);
      }
    }
  });
}

template <typename ComponentFn>
FloatPixel PerComponent(const FloatPixel p[4], ComponentFn fn) {
  return FloatPixel(fn(p[0].r, p[1].r, p[2].r, p[3].r), fn(p[0].g, p[1].g, p[2].g, p[3].g),
                    fn(p[0].b, p[1].b, p[2].b, p[3].b));
}

float Divide(float a, float b) {
  // The divisor is tested before a is looked at, so 0 / 0, −1 / 0 and NaN / 0 all give +FLT_MAX. A
  // NaN in a over an ordinary divisor still gives NaN.
  if (b == 0.0f || std::isnan(b)) return FLT_MAX;  // −0 == 0 as well
  return a / b;
}

// Each comparison's side is chosen for what NaN gives (see the header).
FloatPixel Larger(const FloatPixel& so, const FloatPixel& next) {
  // With so NaN and next 2, red becomes 2 but green and blue stay NaN; swapping the operands of a
  // comparison would change that.
  return FloatPixel(so.r > next.r ? so.r : next.r, next.g > so.g ? next.g : so.g,
                    next.b > so.b ? next.b : so.b);
}

FloatPixel Smaller(const FloatPixel& so, const FloatPixel& next) {
  // The mirror case: with so NaN and next 2, red stays NaN while green and blue become 2.
  return FloatPixel(next.r < so.r ? next.r : so.r, so.g < next.g ? so.g : next.g,
                    so.b < next.b ? so.b : next.b);
}

FloatPixel Blend(const FloatPixel p[4]) {
  float r = 0.0f, g = 0.0f, b = 0.0f;
  int count = 0;
  for (int k = 0; k < 4; ++k) {
    // Red alone decides whether an image counts here, and the negated test also skips NaN. Reds of
    // 2, 0, 4 and NaN give count 2 and a red of 3; green and blue are averaged over the same two
    // images.
    if (!(p[k].r > 0.0f)) continue;
    r += p[k].r;
    g += p[k].g;
    b += p[k].b;
    ++count;
  }
  // Returning here avoids 0 / 0, which would put NaN into pixels that no image covers.
  if (count == 0) return FloatPixel(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  return FloatPixel(r / float(count), g / float(count), b / float(count));
}

void Compute(ApplyImageOp op, const FloatImage* const in[4], FloatImage& result) {
  switch (op) {
    case ApplyImageOp::Add:
      return Combine(result, in, 2, [](const FloatPixel* p) {
        return PerComponent(p, [](float a, float b, float, float) { return a + b; });
      });
    case ApplyImageOp::Subtract:
      return Combine(result, in, 2, [](const FloatPixel* p) {
        return PerComponent(p, [](float a, float b, float, float) { return a - b; });
      });
    case ApplyImageOp::Multiply:
      return Combine(result, in, 2, [](const FloatPixel* p) {
        return PerComponent(p, [](float a, float b, float, float) { return a * b; });
      });
    case ApplyImageOp::Divide:
      return Combine(result, in, 2, [](const FloatPixel* p) {
        return PerComponent(p, [](float a, float b, float, float) { return Divide(a, b); });
      });
    case ApplyImageOp::Absolute:
      return Combine(result, in, 1, [](const FloatPixel* p) {
        return PerComponent(p, [](float a, float, float, float) { return std::fabs(a); });
      });
    case ApplyImageOp::Mix:
      return Combine(result, in, 3, [](const FloatPixel* p) {
        return PerComponent(p, [](float a, float b, float c, float) {
          // The weight comes from C's own component and is not clamped to 0 … 1. With a = 8, b = 4
          // and c = 0.25 the parts are 2 and 3, so the result is 5.
          const float fromA = c * a, fromB = (1.0f - c) * b;
          return fromA + fromB;
        });
      });
    case ApplyImageOp::SumOfFour:
      return Combine(result, in, 4, [](const FloatPixel* p) {
        // Float addition depends on order: b = 1e8, a = −1e8 and c = 1 give 1 here, but adding c
        // to a first would lose the 1.
        return PerComponent(p, [](float a, float b, float c, float d) { return ((b + a) + c) + d; });
      });
    case ApplyImageOp::PanoramaBlend:
      return PanoramaBlend(result, *in[0], *in[1], *in[2], *in[3]);
    case ApplyImageOp::Maximum:
      return Combine(result, in, 4, [](const FloatPixel* p) {
        return Larger(Larger(Larger(p[0], p[1]), p[2]), p[3]);
      });
    case ApplyImageOp::Minimum:
      return Combine(result, in, 4, [](const FloatPixel* p) {
        return Smaller(Smaller(Smaller(p[0], p[1]), p[2]), p[3]);
      });
  }
}

}  // namespace

const char* ApplyImageCheck(ApplyImageOp op, const FloatImage& a, const FloatImage& b,
                            const FloatImage& c, const FloatImage& d) {
  if (a.IsEmpty()) return "错误，图像大小为零";
  const int index = int(op);
  // These thresholds follow the enum's order: Absolute (4) reads only A, Mix (5) adds C, and
  // everything from 6 on reads all four. A new or moved operation must keep them in step with the
  // input counts in Compute.
  const bool readsD = index >= 6, readsC = index >= 5, readsB = index != 4;
  if (readsD && !SameSize(a, d)) return "图片A和D有不同的大小";
  if (readsC && !SameSize(a, c)) return "图片A和C有不同的大小";
  if (readsB && !SameSize(a, b)) return "图像A和B有不同的大小";
  return nullptr;
}

bool ApplyImage(ApplyImageOp op, const FloatImage& a, const FloatImage& b, const FloatImage& c,
                const FloatImage& d, FloatImage& target) {
  const int index = int(op);
  // The range test comes first because an index outside the list would match no case in Compute,
  // and the uncomputed result would still be swapped in.
  if (index < 0 || index >= kApplyImageOpCount || ApplyImageCheck(op, a, b, c, d)) return false;
  // The result goes to a fresh image and is swapped in only at the end, so a
  // target that is also an input is read as it was.
  FloatImage result;
  result.SetSize(a.width, a.height);
  if (result.IsEmpty()) return false;
  const FloatImage* const inputs[4] = {&a, &b, &c, &d};
  Compute(op, inputs, result);
  target.Swap(result);
  return true;
}

void PanoramaBlend(FloatImage& result, const FloatImage& a, const FloatImage& b,
                   const FloatImage& c, const FloatImage& d) {
  result.SetSize(a.width, a.height);
  // The size is set before the inputs are compared, so a mismatch returns silently with result
  // resized but not blended.
  if (result.IsEmpty() || !SameSize(a, b) || !SameSize(a, c) || !SameSize(a, d)) return;
  const FloatImage* const inputs[4] = {&a, &b, &c, &d};
  Combine(result, inputs, 4, Blend);
}

/*
 * Transforms an image in place, block by block, between pixels and cosine coefficients. ForwardDct
 * and InverseDct build the tables once and pass a block method to ForEachBlock, which spreads rows
 * of blocks over threads. Each block is first copied into a BlockBuffer, then every output value
 * is a BlockDot of that copy with 72 weights. The threads share the tables, which the block
 * methods only read.
 */
#include "ops/Dct.h"

#include <cmath>

#include "image/ParallelRows.h"

namespace {

constexpr int W = DctTables::kWidth;
constexpr int H = DctTables::kHeight;

// c(k) of the transform: 0.7071 (not quite 1/√2) for k = 0.
float C(int k) { return k == 0 ? 0.7071f : 1.0f; }

// One block's pixels, channel-major, so every channel is a run of 72 floats.
struct BlockBuffer {
  float values[3][H][W];

  void Load(const FloatImage& image, int x0, int y0) {
    for (int y = 0; y < H; ++y) {
      const FloatPixel* row = image.rows[y0 + y] + x0;
      for (int x = 0; x < W; ++x) {
        values[0][y][x] = row[x].r;
        values[1][y][x] = row[x].g;
        values[2][y][x] = row[x].b;
      }
    }
  }
};

void Store(FloatImage& image, int x0, int y0, int x, int y, const double value[3]) {
  FloatPixel& p = image.rows[y0 + y][x0 + x];
  p.r = float(value[0]);
  p.g = float(value[1]);
  p.b = float(value[2]);
}

// Σ samples[k] · weights[k] over one block, in double precision. Four partial
// sums keep the additions from waiting on each other; the order is fixed, so
// the result does not depend on where the block is computed.
double BlockDot(const float* samples, const float* weights) {
  double sum[4] = {0, 0, 0, 0};
  // Stepping by four needs W × H to be a multiple of 4, as 72 is; otherwise the last lanes would
  // read past the block.
  for (int k = 0; k < W * H; k += 4)
    for (int lane = 0; lane < 4; ++lane) sum[lane] += double(samples[k + lane]) * weights[k + lane];
  return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

// Blocks are independent, so rows of blocks may go to any thread.
template <typename BlockFn>
void ForEachBlock(FloatImage& image, BlockFn transform) {
  if (image.IsEmpty()) return;
  // Integer division drops the partial blocks: a width of 100 gives 11 blocks, and column 99 stays
  // as it was.
  const int blocksAcross = image.width / W, blocksDown = image.height / H;
  // Each block costs 72 × 72 × 3 = 15552 multiply-adds; the 64-bit cast comes first so that wide
  // images cannot overflow the product.
  const int64_t workPerBlockRow = int64_t(blocksAcross) * (W * H) * (W * H) * 3;
  ParallelRows(blocksDown, MinRowsForWork(workPerBlockRow, task_grain::kMultiplyAdds), [&](int begin, int end) {
    for (int i = begin; i < end; ++i)
      for (int j = 0; j < blocksAcross; ++j) transform(image, W * j, H * i);
  });
}

}  // namespace

DctTables::DctTables() {
  for (int x = 0; x < W; ++x)
    for (int u = 0; u < W; ++u)
      c9_[x][u] = float(C(u) * std::cos(((2 * x + 1) * u) * 0.17453292519943295));
  for (int y = 0; y < H; ++y)
    for (int v = 0; v < H; ++v)
      c8_[y][v] = float(C(v) * std::cos(((2 * y + 1) * v) * 0.19634954084936207));
  for (int v = 0; v < H; ++v)
    for (int u = 0; u < W; ++u) {
      // The c factors live here and not in product_, whereas c9_ and c8_ already contain them for
      // the inverse.
      forwardScale_[v][u] = 0.25f * C(u) * C(v);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          product_[v][u][y][x] = float(std::cos(((2 * x + 1) * u) * 0.17453292519943295) *
                                       std::cos(((2 * y + 1) * v) * 0.19634954084936207));
    }
}

void DctTables::ForwardBlock(FloatImage& image, int x0, int y0) const {
  BlockBuffer block;
  // Store overwrites the very pixels being transformed, and each coefficient needs all 72 of them,
  // so the copy must be complete before the loops begin.
  block.Load(image, x0, y0);
  for (int v = 0; v < H; ++v)
    for (int u = 0; u < W; ++u) {
      const float* weights = &product_[v][u][0][0];
      double coefficient[3];
      // For a block of ones, F(0, 0) is 0.25 × 0.7071² × 72, about 8.9998, and the other
      // coefficients are close to 0.
      for (int channel = 0; channel < 3; ++channel)
        coefficient[channel] = forwardScale_[v][u] * BlockDot(&block.values[channel][0][0], weights);
      Store(image, x0, y0, u, v, coefficient);
    }
}

void DctTables::InverseBlock(FloatImage& image, int x0, int y0) const {
  BlockBuffer block;
  block.Load(image, x0, y0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float weights[H][W];
      // The weights are laid out by v then u, matching the buffer, where row v and column u now
      // hold coefficient F(u, v).
      for (int v = 0; v < H; ++v)
        for (int u = 0; u < W; ++u) weights[v][u] = c8_[y][v] * c9_[x][u];
      double pixel[3];
      for (int channel = 0; channel < 3; ++channel)
        pixel[channel] = 0.25 * BlockDot(&block.values[channel][0][0], &weights[0][0]);
      Store(image, x0, y0, x, y, pixel);
    }
}

void ForwardDct(FloatImage& image) {
  const DctTables tables;
  ForEachBlock(image, [&tables](FloatImage& im, int x0, int y0) { tables.ForwardBlock(im, x0, y0); });
}

void InverseDct(FloatImage& image) {
  const DctTables tables;
  ForEachBlock(image, [&tables](FloatImage& im, int x0, int y0) { tables.InverseBlock(im, x0, y0); });
}

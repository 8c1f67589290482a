#pragma once
// Block DCT (type II) and its inverse (type III) over blocks 9 pixels wide and
// 8 high, each channel by itself. Block (i, j) covers columns 9j … 9j + 8 and
// rows 8i … 8i + 7; the columns and rows left over at the right and bottom
// belong to no block and are never changed. Coefficient F(u, v) is stored at
// column u, row v of its block.
//
// Both directions scale by 0.25, the normalisation of an 8 × 8 transform, also
// for the 9-point direction, and use c(0) = 0.7071; so the inverse after the
// forward gives back 9/8 of every block (1.1249566 for a block of ones).
#include "image/FloatImage.h"

class DctTables {
 public:
  static constexpr int kWidth = 9;
  static constexpr int kHeight = 8;

  DctTables();

  // Transform the block whose top-left pixel is (x0, y0) in place.
  void ForwardBlock(FloatImage& image, int x0, int y0) const;
  void InverseBlock(FloatImage& image, int x0, int y0) const;

 private:
  float c9_[kWidth][kWidth];    // c(u) cos((2x + 1) u π / 18), by x then u
  float c8_[kHeight][kHeight];  // c(v) cos((2y + 1) v π / 16), by y then v
  float forwardScale_[kHeight][kWidth];  // 0.25 c(u) c(v), by v then u
  // cos((2x + 1) u π / 18) cos((2y + 1) v π / 16) by v, u, y, x: one
  // coefficient reads 72 consecutive entries.
  float product_[kHeight][kWidth][kHeight][kWidth];
};

// Every whole block of the image; blocks are split over threads, which
// changes no bit of the result.
void ForwardDct(FloatImage& image);
void InverseDct(FloatImage& image);

// The operations that split rows over threads give the same bits for every
// thread count.
#include <cstdint>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "image/ParallelRows.h"
#include "ops/Arithmetic.h"
#include "ops/Dct.h"
#include "ops/Effects.h"
#include "ops/Pixel.h"
#include "tests/common/FloatImageFixtures.h"

namespace {

// Values in [-1.5, 2.5), different in every channel.
FloatImage Noise(int width, int height, uint32_t seed) { return testsupport::NoiseImage(width, height, seed, -1.5f, 2.5f); }

TEST(OpsThreadCount, EveryThreadCountGivesTheSameBits) {
  // Sizes large enough for several tasks of each operation.
  const FloatImage other = Noise(1024, 1024, 99);
  // run works in place on the image it is handed, so the reference and each trial start from their
  // own copy of input.
  struct Case {
    const char* name;
    int width, height;
    std::function<void(FloatImage&)> run;
  } cases[] = {
      {"DCT", 905, 83, ForwardDct},
      {"IDCT", 905, 83, InverseDct},
      {"DXC9000", 300, 300, Dxc9000Curve},
      {"quantise", 1024, 1024, Quantize},
      {"A / B into A", 1024, 1024,
       [&other](FloatImage& image) { ApplyImage(ApplyImageOp::Divide, image, other, other, other, image); }},
      {"Panorama Blend", 1024, 1024,
       [&other](FloatImage& image) {
         // image is both read and written here. A task that read rows another task had already
         // overwritten would make the result depend on the thread count.
         ApplyImage(ApplyImageOp::PanoramaBlend, other, image, other, image, image);
       }},
  };
  for (const Case& c : cases) {
    const FloatImage input = Noise(c.width, c.height, 5);
    FloatImage reference = input;
    {
      // The braces end the one-thread limit before the loop below sets its own.
      ScopedParallelThreadLimit one(1);
      c.run(reference);
    }
    for (int threads : {2, 3, 8}) {
      ScopedParallelThreadLimit limit(threads);
      FloatImage image = input;
      c.run(image);
      // Comparing bytes is stricter than comparing floats with ==: 0.0 and -0.0 count as different
      // here, while NaNs with the same bits count as equal.
      ASSERT_EQ(std::memcmp(image.Pixels(), reference.Pixels(),
                            size_t(reference.PixelCount()) * sizeof(FloatPixel)),
                0)
          << c.name << " with " << threads << " threads";
    }
  }
}

}  // namespace

/*
 * Zeroes ranges of a patterned 64-page mapping and checks that exactly those bytes changed. For
 * the large range it then asks the kernel which pages are still resident.
 */
#include <cstdint>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "image/ZeroFill.h"

namespace {

TEST(ZeroFill, ClearsExactlyTheRangeAndHandsWholePagesBack) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  const size_t blockBytes = 64 * page;
  void* mapped = mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* block = static_cast<uint8_t*>(mapped);
  struct Case {
    const char* name;
    size_t from, bytes;
    bool pagesBack;  // whether the whole pages inside leave memory
  };
  const Case cases[] = {
      {"ragged ends around many pages", 3 * page - 5, 40 * page + 17, true},
      {"a few bytes", page + 7, 100, false},
      {"just under the page threshold", 2 * page + 1, 15 * page, false},
  };
  for (const Case& c : cases) {
    // The pattern runs from 0xA0 to 0xA6 and is never 0, so both a missed byte and an overrun are
    // counted.
    for (size_t i = 0; i < blockBytes; ++i) block[i] = uint8_t(0xA0 + i % 7);
    ZeroFill(block + c.from, c.bytes);
    size_t wrong = 0;
    for (size_t i = 0; i < blockBytes; ++i) {
      const bool inside = i >= c.from && i < c.from + c.bytes;
      if (block[i] != (inside ? 0 : uint8_t(0xA0 + i % 7))) ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << c.name;
    if (!c.pagesBack) continue;
    // Read the residency before anything touches the zeroed pages again.
    std::vector<unsigned char> resident(64);
    // The byte check touched every page and brought released ones back, so the range is filled
    // again before mincore.
    ZeroFill(block + c.from, c.bytes);
    ASSERT_EQ(mincore(block, blockBytes, resident.data()), 0);
    // The first case covers 3 × page − 5 up to 43 × page + 12: pages 3 to 42 are whole, while 2
    // and 43 are partly covered and stay resident.
    const size_t firstWhole = (c.from + page - 1) / page, endWhole = (c.from + c.bytes) / page;
    for (size_t p = 0; p < 64; ++p) {
      const bool handedBack = p >= firstWhole && p < endWhole;
      EXPECT_EQ((resident[p] & 1) == 0, handedBack) << c.name << " page " << p;
    }
  }
  munmap(mapped, blockBytes);
}

}  // namespace

/*
 * Decides whether an image of a given size may be allocated. Both checks apply the hard dimension
 * limits and then a process-wide budget, measured on first use; the one for opening files also
 * reports budget refusals to the user and counts them per thread.
 */
#include "image/ImageLimits.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "image/ImageMessages.h"

namespace {

uint64_t DefaultBudget() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return kMaxImageBytes;
  // Halving the page count before multiplying keeps the product smaller; an odd page is dropped.
  const uint64_t half = uint64_t(pages) / 2 * uint64_t(pageSize);
  return half < kMaxImageBytes ? half : kMaxImageBytes;
}

thread_local uint64_t t_tooLargeRefusals = 0;

// 0 until first asked for: the default is measured once.
std::atomic<uint64_t> g_budget{0};

// Dimensions and pixel count within the hard limits; false for nonsense sizes.
bool PixelCount(int64_t width, int64_t height, int64_t bytesPerPixel, uint64_t* pixels) {
  if (width <= 0 || height <= 0 || bytesPerPixel <= 0) return false;
  if (width > kMaxImageDimension || height > kMaxImageDimension) return false;
  // Both factors are below 2^20, so the pixel count fits 2^40 and cannot overflow.
  *pixels = uint64_t(width) * uint64_t(height);
  return true;
}

}  // namespace

uint64_t ImageByteBudget() {
  uint64_t budget = g_budget.load(std::memory_order_relaxed);
  if (budget == 0) {
    budget = DefaultBudget();
    g_budget.store(budget, std::memory_order_relaxed);
  }
  return budget;
}

uint64_t SetImageByteBudget(uint64_t bytes) {
  // Read through ImageByteBudget so that a budget not yet measured is returned as the default, not
  // as 0.
  const uint64_t previous = ImageByteBudget();
  if (bytes > kMaxImageBytes) bytes = kMaxImageBytes;
  g_budget.store(bytes ? bytes : DefaultBudget(), std::memory_order_relaxed);
  return previous;
}

bool ImageByteCount(int64_t width, int64_t height, int64_t bytesPerPixel, uint64_t* bytes) {
  uint64_t pixels = 0;
  if (!PixelCount(width, height, bytesPerPixel, &pixels)) return false;
  // Dividing avoids an overflowing product, and pixels is at least 1 here. With a budget of 100
  // and 30 pixels the quotient is 3: 3 bytes per pixel pass (90), 4 are refused (120).
  if (uint64_t(bytesPerPixel) > ImageByteBudget() / pixels) return false;
  if (bytes) *bytes = pixels * uint64_t(bytesPerPixel);
  return true;
}

bool ImageByteCountToOpen(const char* path, int64_t width, int64_t height, int64_t bytesPerPixel,
                          uint64_t* bytes) {
  if (ImageByteCount(width, height, bytesPerPixel, bytes)) return true;
  uint64_t pixels = 0;
  // Sizes outside the hard limits fail here without a message or a count; only budget refusals go
  // on.
  if (!PixelCount(width, height, bytesPerPixel, &pixels)) return false;
  const char* name = path ? path : "";
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  // The product need not fit 64 bits here, so the need is formed in floating point.
  const double gigabytes = double(pixels) * double(bytesPerPixel) / 1e9;
  char text[512];
  std::snprintf(text, sizeof text, "%s is too large to open: %lld \xC3\x97 %lld pixels need %.1f GB", name,
                static_cast<long long>(width), static_cast<long long>(height), gigabytes);
  ImageMessage(text, "Brannox");
  ++t_tooLargeRefusals;
  return false;
}

uint64_t ImageTooLargeRefusals() { return t_tooLargeRefusals; }

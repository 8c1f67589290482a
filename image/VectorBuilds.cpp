#include "image/VectorBuilds.h"

#include <atomic>

namespace {
std::atomic<bool> gPlainOnly{false};
}  // namespace

bool UseAvx2FmaBuilds() {
#ifdef VECTOR_BUILDS_AVX2_FMA
  static const bool present = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return present && !gPlainOnly.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

ScopedPlainVectorBuilds::ScopedPlainVectorBuilds() : previous_(gPlainOnly.exchange(true)) {}
ScopedPlainVectorBuilds::~ScopedPlainVectorBuilds() { gPlainOnly.store(previous_); }

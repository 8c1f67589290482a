/*
 * Detects the processor's widest vector build once and returns it capped by a process-wide atomic
 * limit, which scoped objects swap in and put back.
 */
#include "image/VectorBuilds.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<VectorBuild> gLimit{VectorBuild::kAvx512};

VectorBuild ProcessorBuild() {
#ifdef VECTOR_BUILDS_AVX2_FMA
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return VectorBuild::kPlain;
  return __builtin_cpu_supports("avx512f") ? VectorBuild::kAvx512 : VectorBuild::kAvx2Fma;
#else
  return VectorBuild::kPlain;
#endif
}

}  // namespace

VectorBuild WidestVectorBuild() {
  static const VectorBuild processor = ProcessorBuild();
  return std::min(processor, gLimit.load(std::memory_order_relaxed));
}

// Nested limits must end in reverse order of creation, since each destructor restores the value
// its constructor replaced.
ScopedVectorBuildLimit::ScopedVectorBuildLimit(VectorBuild widest) : previous_(gLimit.exchange(widest)) {}
ScopedVectorBuildLimit::~ScopedVectorBuildLimit() { gLimit.store(previous_); }

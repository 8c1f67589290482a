#pragma once
// Loops built several times, for the plain x86-64 (or other) target, for
// AVX2 (with or without fused multiply-add) and for AVX-512, give the same
// bits; which one runs is chosen here at run time, for every such loop of the
// program. Tests limit the choice to compare them.
//
// VECTOR_BUILDS_AVX2 is for loops whose separate products and sums must not be
// contracted into fused multiply-adds (those round once where the plain build
// rounds twice): it runs whenever WidestVectorBuild() is at least kAvx2Fma.
#if defined(__x86_64__)
#define VECTOR_BUILDS_AVX2 __attribute__((target("avx2")))
#define VECTOR_BUILDS_AVX2_FMA __attribute__((target("avx2,fma")))
#define VECTOR_BUILDS_AVX512 __attribute__((target("avx2,fma,avx512f")))
#endif

enum class VectorBuild { kPlain, kAvx2Fma, kAvx512 };

// The widest build that exists, that the processor runs and that no
// ScopedVectorBuildLimit alive forbids.
VectorBuild WidestVectorBuild();

// Whether a loop built with VECTOR_BUILDS_AVX2 should run that build.
inline bool RunsAvx2Build() { return WidestVectorBuild() >= VectorBuild::kAvx2Fma; }

// Limits WidestVectorBuild to `widest` for its own lifetime (process-wide;
// for tests).
class ScopedVectorBuildLimit {
 public:
  explicit ScopedVectorBuildLimit(VectorBuild widest);
  ~ScopedVectorBuildLimit();
  ScopedVectorBuildLimit(const ScopedVectorBuildLimit&) = delete;
  ScopedVectorBuildLimit& operator=(const ScopedVectorBuildLimit&) = delete;

 private:
  VectorBuild previous_;
};

#pragma once
// Loops built several times, for the plain x86-64 (or other) target, for
// AVX2 with fused multiply-add and for AVX-512, give the same bits; which one
// runs is chosen here at run time. Tests limit the choice to compare them.
#if defined(__x86_64__)
#define VECTOR_BUILDS_AVX2_FMA __attribute__((target("avx2,fma")))
#define VECTOR_BUILDS_AVX512 __attribute__((target("avx2,fma,avx512f")))
#endif

enum class VectorBuild { kPlain, kAvx2Fma, kAvx512 };

// The widest build that exists, that the processor runs and that no
// ScopedVectorBuildLimit alive forbids.
VectorBuild WidestVectorBuild();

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

#pragma once
// Loops built twice, for the processor's AVX2 with fused multiply-add and for
// the plain x86-64 (or other) target, give the same bits; which one runs is
// chosen here at run time. Tests force the plain builds to compare the two.
#if defined(__x86_64__)
#define VECTOR_BUILDS_AVX2_FMA __attribute__((target("avx2,fma")))
#endif

// True when the AVX2/FMA builds exist, the processor has both and no
// ScopedPlainVectorBuilds is alive.
bool UseAvx2FmaBuilds();

// Makes every caller of UseAvx2FmaBuilds take the plain builds for its own
// lifetime (process-wide; for tests).
class ScopedPlainVectorBuilds {
 public:
  ScopedPlainVectorBuilds();
  ~ScopedPlainVectorBuilds();
  ScopedPlainVectorBuilds(const ScopedPlainVectorBuilds&) = delete;
  ScopedPlainVectorBuilds& operator=(const ScopedPlainVectorBuilds&) = delete;

 private:
  bool previous_;
};

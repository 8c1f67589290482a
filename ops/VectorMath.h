#pragma once
// Natural logarithm and exponential of four floats at once, through the
// compiler's generic vectors (SSE on x86-64, NEON on ARM), for loops that
// spend most of their time in logf and expf. Both are within about 2 units in
// the last place of the correctly rounded value over the normal range; they
// keep infinities and NaN. Each lane is computed alone, so a lane's result
// does not depend on its neighbours.
#include <cstdint>
#include <cstring>

typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));

inline Float4 LoadFloat4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StoreFloat4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

inline Float4 SplatFloat4(float f) { return Float4{f, f, f, f}; }

// Vector casts reinterpret the bits, lane by lane.
inline Int4 BitsOf(Float4 v) { return reinterpret_cast<Int4>(v); }
inline Float4 FloatsOf(Int4 v) { return reinterpret_cast<Float4>(v); }

inline Float4 SelectFloat4(Int4 mask, Float4 ifTrue, Float4 ifFalse) {
  return FloatsOf((BitsOf(ifTrue) & mask) | (BitsOf(ifFalse) & ~mask));
}

// ln x for x > 0; ln 0 = −∞, ln of a negative number or NaN is NaN, ln ∞ = ∞.
// Denormal inputs are taken as 0.
inline Float4 Log4(Float4 x) {
  const Int4 bits = BitsOf(x);
  // x = m · 2^e with m in [0.5, 1).
  Int4 e = ((bits >> 23) & 0xff) - 126;
  const Int4 mantissaBits = (bits & 0x007fffff) | 0x3f000000;
  Float4 m = FloatsOf(mantissaBits);
  const Int4 small = m < SplatFloat4(0.707106781186547524f);
  e += small;  // the mask is −1 where true
  m = SelectFloat4(small, m + m, m) - 1.0f;
  const Float4 ef = __builtin_convertvector(e, Float4);
  const Float4 z = m * m;
  Float4 y = SplatFloat4(7.0376836292e-2f);
  y = y * m - 1.1514610310e-1f;
  y = y * m + 1.1676998740e-1f;
  y = y * m - 1.2420140846e-1f;
  y = y * m + 1.4249322787e-1f;
  y = y * m - 1.6668057665e-1f;
  y = y * m + 2.0000714765e-1f;
  y = y * m - 2.4999993993e-1f;
  y = y * m + 3.3333331174e-1f;
  y = y * m * z;
  y += -2.12194440e-4f * ef;
  y += -0.5f * z;
  Float4 r = m + y;
  r += 0.693359375f * ef;
  const Float4 inf = SplatFloat4(__builtin_inff());
  r = SelectFloat4(x < SplatFloat4(1.17549435e-38f), -inf, r);
  r = SelectFloat4(x < SplatFloat4(0.0f), SplatFloat4(__builtin_nanf("")), r);
  r = SelectFloat4(x == inf, inf, r);
  return SelectFloat4(x != x, x, r);
}

// e^x; ∞ above the float range, e^−87 for x from −87 down to −104 and 0 below;
// NaN stays NaN.
inline Float4 Exp4(Float4 x) {
  const Float4 clamped = SelectFloat4(x > SplatFloat4(88.72283905f), SplatFloat4(88.72283905f),
                                      SelectFloat4(x < SplatFloat4(-87.0f), SplatFloat4(-87.0f), x));
  const Float4 t = clamped * 1.44269504088896341f + 0.5f;
  Int4 n = __builtin_convertvector(t, Int4);
  n += (__builtin_convertvector(n, Float4) > t);  // truncation to floor: the mask is −1 where true
  const Float4 fx = __builtin_convertvector(n, Float4);
  Float4 r = clamped - fx * 0.693359375f - fx * -2.12194440e-4f;
  const Float4 z = r * r;
  Float4 y = SplatFloat4(1.9875691500e-4f);
  y = y * r + 1.3981999507e-3f;
  y = y * r + 8.3334519073e-3f;
  y = y * r + 4.1665795894e-2f;
  y = y * r + 1.6666665459e-1f;
  y = y * r + 5.0000001201e-1f;
  y = y * z + r + 1.0f;
  // 2^(n − 1) · 2, so that n = 128 at the top of the range still has an exponent.
  Float4 result = y * FloatsOf((n + 126) << 23) * 2.0f;
  const Float4 inf = SplatFloat4(__builtin_inff());
  result = SelectFloat4(x > SplatFloat4(88.72283905f), inf, result);
  result = SelectFloat4(x < SplatFloat4(-103.972084f), SplatFloat4(0.0f), result);
  return SelectFloat4(x != x, x, result);
}

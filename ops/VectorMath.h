#pragma once
// Natural logarithm and exponential of four or eight floats at once, through
// the compiler's generic vectors (SSE or AVX on x86-64, NEON on ARM), for loops
// that spend most of their time in logf and expf. Both are within about 2
// units in the last place of the correctly rounded value over the normal
// range; they keep infinities and NaN. Each lane is computed alone by the same
// operations whatever the width, so a lane's result depends neither on its
// neighbours nor on the width (no fused multiply-adds: those are compiled only
// where the target has them, and would round differently).
#include <cstdint>
#include <cstring>

#include "image/VectorBuilds.h"

typedef float Float4 __attribute__((vector_size(16)));
typedef float Float8 __attribute__((vector_size(32)));

// A loop running these on 8 floats is built twice: in a function marked
// VECTOR_BUILDS_AVX2 on Float8, and in a plain one on Float4 (without AVX, 8
// floats cost more than twice 4); the caller runs the first only when
// RunsAvx2Build(), the choice image/VectorBuilds.h makes for every loop with
// several builds (so ScopedVectorBuildLimit(VectorBuild::kPlain) forces the
// Float4 build). The AVX2 build has no fused multiply-adds (its target leaves
// them out), so both give the same bits. Without VECTOR_BUILDS_AVX2 (not
// x86-64) only the Float4 build exists.
//
// Functions passing 8 floats by value in registers would pass them differently
// in builds with and without AVX, which GCC and Clang warn about (-Wpsabi) in
// the file that includes this one too; they are all inline, compiled into the
// function that calls them, so no call between two builds exists.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// Compiled into every caller, so that an AVX2 caller runs them as AVX2.
#define VECTOR_MATH_INLINE inline __attribute__((always_inline))

template <class V>
VECTOR_MATH_INLINE V LoadFloats(const float* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V>
VECTOR_MATH_INLINE void StoreFloats(float* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

template <class V>
VECTOR_MATH_INLINE V SplatFloats(float f) {
  return V{} + f;
}

// The lanes' mask type: a comparison gives −1 where true, 0 where false.
template <class V>
using MaskOf = decltype(V{} < V{});

// Vector casts reinterpret the bits, lane by lane.
template <class V>
VECTOR_MATH_INLINE MaskOf<V> BitsOf(const V& v) {
  return reinterpret_cast<MaskOf<V>>(v);
}

template <class V>
VECTOR_MATH_INLINE V SelectFloats(const MaskOf<V>& mask, const V& ifTrue, const V& ifFalse) {
  return reinterpret_cast<V>((BitsOf(ifTrue) & mask) | (BitsOf(ifFalse) & ~mask));
}

// c0 · x^n + c1 · x^(n−1) + … by Horner's rule, one multiplication and one
// addition per coefficient, unrolled at compile time.
template <class V>
VECTOR_MATH_INLINE V HornerStep(const V& y, const V&) {
  return y;
}

template <class V, class... Rest>
VECTOR_MATH_INLINE V HornerStep(const V& y, const V& x, float c, Rest... rest) {
  return HornerStep<V>(y * x + c, x, rest...);
}

template <class V, class... Rest>
VECTOR_MATH_INLINE V HornerFloats(const V& x, float first, Rest... rest) {
  return HornerStep<V>(SplatFloats<V>(first), x, rest...);
}

// ln x for x > 0; ln 0 = −∞, ln of a negative number or NaN is NaN, ln ∞ = ∞.
// Denormal inputs are taken as 0.
template <class V>
VECTOR_MATH_INLINE V LogFloats(const V& x) {
  using Mask = MaskOf<V>;
  const Mask bits = BitsOf(x);
  // x = m · 2^e with m in [0.5, 1).
  Mask e = ((bits >> 23) & 0xff) - 126;
  const Mask mantissaBits = (bits & 0x007fffff) | 0x3f000000;
  V m = reinterpret_cast<V>(mantissaBits);
  const Mask small = m < 0.707106781186547524f;
  e += small;  // the mask is −1 where true
  m = SelectFloats<V>(small, m + m, m) - 1.0f;
  const V ef = __builtin_convertvector(e, V);
  const V z = m * m;
  V y = HornerFloats<V>(m, 7.0376836292e-2f, -1.1514610310e-1f, 1.1676998740e-1f, -1.2420140846e-1f,
                        1.4249322787e-1f, -1.6668057665e-1f, 2.0000714765e-1f, -2.4999993993e-1f,
                        3.3333331174e-1f);
  y = y * m * z;
  y += -2.12194440e-4f * ef;
  y += -0.5f * z;
  V r = m + y;
  r += 0.693359375f * ef;
  const V inf = SplatFloats<V>(__builtin_inff());
  r = SelectFloats<V>(x < 1.17549435e-38f, -inf, r);
  r = SelectFloats<V>(x < 0.0f, SplatFloats<V>(__builtin_nanf("")), r);
  r = SelectFloats<V>(x == inf, inf, r);
  return SelectFloats<V>(x != x, x, r);
}

// e^x; ∞ above the float range, e^−87 for x from −87 down to −104 and 0 below;
// NaN stays NaN.
template <class V>
VECTOR_MATH_INLINE V ExpFloats(const V& x) {
  using Mask = MaskOf<V>;
  const V clamped = SelectFloats<V>(x > 88.72283905f, SplatFloats<V>(88.72283905f),
                                    SelectFloats<V>(x < -87.0f, SplatFloats<V>(-87.0f), x));
  const V t = clamped * 1.44269504088896341f + 0.5f;
  Mask n = __builtin_convertvector(t, Mask);
  n += (__builtin_convertvector(n, V) > t);  // truncation to floor: the mask is −1 where true
  const V fx = __builtin_convertvector(n, V);
  V r = clamped - fx * 0.693359375f - fx * -2.12194440e-4f;
  const V z = r * r;
  V y = HornerFloats<V>(r, 1.9875691500e-4f, 1.3981999507e-3f, 8.3334519073e-3f, 4.1665795894e-2f,
                        1.6666665459e-1f, 5.0000001201e-1f);
  y = y * z + r + 1.0f;
  // 2^(n − 1) · 2, so that n = 128 at the top of the range still has an exponent.
  V result = y * reinterpret_cast<V>((n + 126) << 23) * 2.0f;
  const V inf = SplatFloats<V>(__builtin_inff());
  result = SelectFloats<V>(x > 88.72283905f, inf, result);
  result = SelectFloats<V>(x < -103.972084f, SplatFloats<V>(0.0f), result);
  return SelectFloats<V>(x != x, x, result);
}

// Sine and cosine of theta in [0, π], each within about 2 units in the last
// place of its own value. The polynomials work within π/4 of 0, π/2 or π,
// reached by one subtraction of a two-part constant whose first part cancels
// without rounding.
template <class V>
VECTOR_MATH_INLINE void SinCosZeroToPiFloats(const V& theta, V* sine, V* cosine) {
  const MaskOf<V> middle = theta > 0.785398163f, last = theta > 2.35619449f;
  const V w = SelectFloats<V>(last, (3.14159274f - theta) + -8.74227766e-8f,
                              SelectFloats<V>(middle, (theta - 1.57079637f) + 4.37113883e-8f, theta));
  const V z = w * w;
  V s = HornerFloats<V>(z, 1.60590438e-10f, -2.50521084e-8f, 2.75573192e-6f, -1.98412698e-4f,
                        8.33333333e-3f, -1.66666667e-1f);
  s = w + w * z * s;
  V c = HornerFloats<V>(z, -1.14707456e-11f, 2.08767570e-9f, -2.75573192e-7f, 2.48015873e-5f,
                        -1.38888889e-3f, 4.16666667e-2f, -0.5f, 1.0f);
  // Past π/4 the roles turn: sin θ = cos w and cos θ = −sin w; past 3π/4,
  // sin θ = sin w and cos θ = −cos w.
  *sine = SelectFloats<V>(middle & ~last, c, s);
  *cosine = SelectFloats<V>(last, -c, SelectFloats<V>(middle, -s, c));
}

// atan2(y, x) in three parts, so that a caller can add them in double and keep
// the exact multiples of π/4 exact: the angle is sign · (eighths · π/4 + turn ·
// core), core within about 2 units in the last place of its value and at most
// π/8, eighths from 0 to 4, turn ±1 and sign ±1 (the sign bit of y, as atan2
// keeps −0). Both zero gives 0 or π by the sign bit of x, as atan2 does; no
// NaN or infinity is expected.
template <class V>
VECTOR_MATH_INLINE void Atan2PartsFloats(const V& y, const V& x, V* core, V* quarters, V* turn,
                                         V* sign) {
  using Mask = MaskOf<V>;
  const Mask signMask = Mask{} + (-2147483647 - 1);  // 0.0f + -0.0f would be +0
  const V ax = reinterpret_cast<V>(BitsOf(x) & ~signMask);
  const V ay = reinterpret_cast<V>(BitsOf(y) & ~signMask);
  const Mask swapped = ay > ax;
  const V num = SelectFloats<V>(swapped, ax, ay), den = SelectFloats<V>(swapped, ay, ax);
  const MaskOf<V> some = den > 0.0f;
  const V t = SelectFloats<V>(some, num / SelectFloats<V>(some, den, SplatFloats<V>(1.0f)),
                              SplatFloats<V>(0.0f));
  const Mask upper = t > 0.414213562f;
  const V a = SelectFloats<V>(upper, (t - 1.0f) / (t + 1.0f), t);
  const V z = a * a;
  V p = HornerFloats<V>(z, 8.05374449538e-2f, -1.38776856032e-1f, 1.99777106478e-1f,
                        -3.33329491539e-1f);
  *core = p * z * a + a;
  // atan(t) = q · π/4 + core with q of 0 or 1; swapped gives 2 − q and −core;
  // x behind gives 4 − that and the other turn.
  const V one = SplatFloats<V>(1.0f);
  V q = SelectFloats<V>(upper, one, SplatFloats<V>(0.0f));
  V s = one;
  q = SelectFloats<V>(swapped, 2.0f - q, q);
  s = SelectFloats<V>(swapped, -s, s);
  const Mask behind = (BitsOf(x) & signMask) != 0;
  q = SelectFloats<V>(behind, 4.0f - q, q);
  s = SelectFloats<V>(behind, -s, s);
  *quarters = q;
  *turn = s;
  *sign = reinterpret_cast<V>(BitsOf(one) | (BitsOf(y) & signMask));
}

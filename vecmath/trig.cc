// The arc tangent of each pair of floats, and each float angle's cosine
// and sine times a magnitude (average's phases and results): on vectors by
// SLEEF's functions, and by our own atan2 on AVX-512 (vector_atan2.h).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "kernels.h"
#include "vecmath.h"

namespace vecmath {
namespace {

// The expressions themselves, one value each. Each is compiled once, so
// that every path shares its code: which NaN a product of two NaNs gives
// depends on the order of the operands in the machine code.
[[gnu::noinline]] float scalar_atan2(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
[[gnu::noinline]] float scalar_cos(float angle, float mag) {
  return static_cast<float>(std::cos(static_cast<double>(angle)) * static_cast<double>(mag));
}
[[gnu::noinline]] float scalar_sin(float angle, float mag) {
  return static_cast<float>(std::sin(static_cast<double>(angle)) * static_cast<double>(mag));
}

// A call of each function: its arrays, and its values at index i by the
// scalar expressions, the inputs read before an output is written, so
// that an output may be an input.
struct Atan2 {
  const float* y;
  const float* x;
  float* out;
  static constexpr std::size_t outputs = 1;
  void at(std::size_t i) const { out[i] = scalar_atan2(y[i], x[i]); }
};
struct Polar {
  const float* angle;
  const float* mag;
  float* re;
  float* im;
  static constexpr std::size_t outputs = 2;
  void at(std::size_t i) const {
    float a = angle[i], m = mag[i];
    re[i] = scalar_cos(a, m);
    im[i] = scalar_sin(a, m);
  }
};

#if VECMATH_HAVE_SLEEF

// Why a kept value is exact. SLEEF's functions used here are within 3.5
// ulps of the true value, glibc's atan2, sin and cos within 1; allowing 16
// ulps each, the vector result and the library's differ by at most 2^-47 of
// their size. Both are multiplied by the same double and rounded, which
// adds 2^-53 each. Our atan2 on AVX-512 (vector_atan2.h) is within 2^-46 +
// 2^-49 of the true angle, taken as it is. So the library's value lies
// within 2^-45.5 |p| of ours, p, in every case. p (1 - `margin`) and
// p (1 + `margin`), even once rounded to double, lie farther from p than
// that, on either side of the library's value; and rounding to float keeps
// order. So where those two round to one float, the library's value rounds
// to it too, and it is the value kept.
// The bounds are relative down to DBL_MIN at least, and every value kept is
// far above it: inputs are normal floats (angles below 2^16 in size), so
// |atan2| >= 2^-254, |sin a| >= 2^-127 and |cos a| > 2^-28 (no such float
// comes nearer a zero of the cosine). Zero, subnormal, infinite and NaN
// inputs and results go to the scalar call.
constexpr double margin = 0x1p-44;

constexpr int float_wide_angle = 0x47800000;  // 2^16, beyond which angles go to the scalar call
constexpr int float_atan2_top = std::bit_cast<int>(atan2_top);

// Each lane of p rounded to float, and the lanes where that float is not
// vouched for: see the comment on `margin`.
template <class V>
struct Rounded {
  typename V::F value;
  typename V::I doubtful;
};
template <class V>
LANES Rounded<V> rounded(typename V::D p) {
  using F = typename V::F;
  using I = typename V::I;
  F below = __builtin_convertvector(p * (1 - margin), F), above = __builtin_convertvector(p * (1 + margin), F);
  return {below, (I(below) != I(above)) | outside<V>(below, float_tiny, float_infinite)};
}

// Angles of |y| rounded to float and stored with y's sign, n of them;
// returns a bit for each lane the scalar call must redo: an input outside
// the vector atan2's range, or a float not vouched for.
template <class V>
LANES unsigned round_angles(typename V::Atan2Lanes::F y, typename V::Atan2Lanes::F x, const typename V::D* r,
                            float* out, std::size_t n) {
  using F = typename V::F;
  using U = typename V::U;
  auto p = rounded<V>(r[0]);
  store<V>(out, F(U(p.value) | (U(y) & 0x80000000u)), n);
  auto doubtful = outside<V>(y, float_tiny, float_atan2_top) | outside<V>(x, float_tiny, float_atan2_top) | p.doubtful;
  return V::mask(&doubtful);
}

template <>
AVX512 inline unsigned round_angles<Avx512>(Lanes<16>::F y, Lanes<16>::F x, const Avx512::D* r, float* out,
                                           std::size_t n) {
  const __m512 below = narrow16(r[0] * (1 - margin), r[1] * (1 - margin));
  const __m512 above = narrow16(r[0] * (1 + margin), r[1] * (1 + margin));
  const __m512i sign = _mm512_and_si512(__m512i(y), _mm512_set1_epi32(int(0x80000000)));
  const __m512 value = _mm512_castsi512_ps(_mm512_or_si512(_mm512_castps_si512(below), sign));
  _mm512_mask_storeu_ps(out, __mmask16((2u << (n - 1)) - 1), value);
  return _mm512_cmpneq_epi32_mask(_mm512_castps_si512(below), _mm512_castps_si512(above)) |
         outside16(below, float_tiny, float_infinite) | outside16(__m512(y), float_tiny, float_atan2_top) |
         outside16(__m512(x), float_tiny, float_atan2_top);
}

// The vector atan2 takes a block of V::Atan2Lanes values (W or 2W) and
// gives the angle of |y| in a vector of W doubles for each W; y's sign is
// given to the float.
template <class V>
constexpr std::size_t block<V, Atan2> = sizeof(typename V::Atan2Lanes::F) / sizeof(float);
template <class V>
LANES void results(const Atan2& c, std::size_t i, std::size_t n, typename V::D* r) {
  using F = typename V::Atan2Lanes::F;
  auto y = fill<F>(c.y + i, n), x = fill<F>(c.x + i, n);
  V::atan2(&y, &x, r);
}
template <class V>
LANES std::size_t check(const Atan2& c, std::size_t i, std::size_t n, const typename V::D* r) {
  using F = typename V::Atan2Lanes::F;
  auto y = fill<F>(c.y + i, n), x = fill<F>(c.x + i, n);
  return redo(round_angles<V>(y, x, r, c.out + i, n), n,
              [&](int l) { c.out[i + l] = scalar_atan2(y[l], x[l]); });
}

template <class V>
LANES void results(const Polar& c, std::size_t i, std::size_t n, typename V::D* r) {
  auto ad = V::wide(load<V>(c.angle + i, n));
  V::sincos(&ad, &r[0], &r[1]);
}
template <class V>
LANES std::size_t check(const Polar& c, std::size_t i, std::size_t n, const typename V::D* r) {
  using D = typename V::D;
  auto a = load<V>(c.angle + i, n), m = load<V>(c.mag + i, n);
  D md = V::wide(m);
  auto re = rounded<V>(r[1] * md), im = rounded<V>(r[0] * md);
  store<V>(c.re + i, re.value, n);
  store<V>(c.im + i, im.value, n);
  auto in = outside<V>(a, float_tiny, float_wide_angle) | outside<V>(m, float_tiny, float_huge);
  return redo<V>(in | re.doubtful, n, [&](int l) { c.re[i + l] = scalar_cos(a[l], m[l]); }) +
         redo<V>(in | im.doubtful, n, [&](int l) { c.im[i + l] = scalar_sin(a[l], m[l]); });
}

#endif  // VECMATH_HAVE_SLEEF

// The kernels of each instruction set.
constexpr Kernel<Atan2> atan2_kernels[] = {
    plain,
#if VECMATH_HAVE_SLEEF
    sse2,
    avx2,
    avx512,
#endif
};
constexpr Kernel<Polar> polar_kernels[] = {
    plain,
#if VECMATH_HAVE_SLEEF
    sse2,
    avx2,
    avx512,
#endif
};

}  // namespace

OnVectors on_vectors(Isa isa) {
  const int i = int(std::min(isa, host_isa()));
  return {log_on_vectors(isa), atan2_kernels[i] != plain<Atan2>, polar_kernels[i] != plain<Polar>};
}

void atan2_exact(std::span<const float> y, std::span<const float> x, std::span<float> out) {
  count_fallbacks(atan2_kernels[int(active_isa())]({y.data(), x.data(), out.data()}, y.size()));
}

void polar_exact(std::span<const float> angle, std::span<const float> mag,
                 std::span<float> re, std::span<float> im) {
  count_fallbacks(polar_kernels[int(active_isa())]({angle.data(), mag.data(), re.data(), im.data()}, angle.size()));
}

namespace scalar {
void atan2_exact(std::span<const float> y, std::span<const float> x, std::span<float> out) {
  plain(Atan2{y.data(), x.data(), out.data()}, y.size());
}
void polar_exact(std::span<const float> angle, std::span<const float> mag,
                 std::span<float> re, std::span<float> im) {
  plain(Polar{angle.data(), mag.data(), re.data(), im.data()}, angle.size());
}
}  // namespace scalar

}  // namespace vecmath

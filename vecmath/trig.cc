// The arc tangent of each pair of floats, and each float angle's cosine
// and sine times a magnitude (average's phases and results): on vectors by
// SLEEF's functions, and by our own atan2 on AVX-512 (vector_atan2.h).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "kernels.h"
#include "magnitude.h"
#include "vecmath.h"
#include "widest.h"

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

// average's fold on AVX-512: a bin's magnitude, its angle and both sums in
// one pass over the parts, so that no intermediate array is written and
// read back, and the roots, the angles and the sums of one block overlap.
//
// The magnitude: float(sqrt(double(s))) of a float s is the float nearest
// the root, sqrt_ps's, since a double has more than twice a float's bits
// and 2 more (the double rounding is then innocuous; vecmath_proof checks
// every float).
//
// The angle's rounding is vouched for by the bits of the double angle p, as
// the log's levels are (log.cc): the library's angle lies within atan2_ulps
// units of 2^-52 of it from ours, under 2 atan2_ulps + 1 units in the last
// place of p, so both round to the float kept unless p lies within
// `angle_band` of a halfway point (near_halfway, kernels.h). Angles that
// round to FLT_MIN or below, where floats are spaced otherwise, go to the
// scalar call with the other doubtful lanes.
constexpr std::int64_t angle_band = 1 << 9;
static_assert(2 * atan2_ulps + 1 < double(angle_band));

// A block of 16 bins between the two stages: its parts, its magnitudes and
// its reduced arc tangent. Loaded with 1.0 outside its lanes.
struct PartsBlock {
  __m512 x, y, mag;
  Atan2Reduced a;
};

AVX512 LANES PartsBlock parts_block(__m512 x, __m512 y) {
  PartsBlock b;
  b.x = x, b.y = y;
  b.mag = magnitudes16(x, y);
  b.a = atan2_reduce(y, x);
  return b;
}
AVX512 LANES PartsBlock parts_block(const float* re, const float* im, __mmask16 lanes) {
  const __m512 one = _mm512_set1_ps(1.0f);
  return parts_block(_mm512_mask_loadu_ps(one, lanes, re), _mm512_mask_loadu_ps(one, lanes, im));
}

// The block's angles, checked, and both sums; how many lanes went to the
// scalar call.
AVX512 LANES std::size_t add_parts_block(const PartsBlock& b, float* mags, float* phases, __mmask16 lanes) {
  __m512d lo, hi;
  atan2_angles(b.a, &lo, &hi);
  const __m512 angle = narrow16(Avx512::D(lo), Avx512::D(hi));
  const __m512i sign = _mm512_set1_epi32(int(0x80000000));
  __m512 phase = _mm512_castsi512_ps(
      _mm512_or_si512(_mm512_castps_si512(angle), _mm512_and_si512(_mm512_castps_si512(b.y), sign)));
  // A taken lane's angle is positive and at most pi.
  const __mmask16 tiny = _mm512_cmple_epu32_mask(_mm512_castps_si512(angle), _mm512_set1_epi32(float_tiny));
  const __mmask16 halfway = __mmask16(near_halfway<Avx512>(Avx512::D(lo), angle_band) |
                                       near_halfway<Avx512>(Avx512::D(hi), angle_band) << 8);
  const __mmask16 doubtful = lanes & (halfway | tiny | b.a.refused);
  std::size_t k = 0;
  if (doubtful) [[unlikely]] {
    // From the loaded parts: a sum may be the very array of a part.
    alignas(64) float p[16], ys[16], xs[16];
    _mm512_store_ps(p, phase);
    _mm512_store_ps(ys, b.y);
    _mm512_store_ps(xs, b.x);
    k = redo(doubtful, 16, [&](int l) { p[l] = scalar_atan2(ys[l], xs[l]); });
    phase = _mm512_load_ps(p);
  }
  _mm512_mask_storeu_ps(mags, lanes, _mm512_add_ps(_mm512_maskz_loadu_ps(lanes, mags), b.mag));
  _mm512_mask_storeu_ps(phases, lanes, _mm512_add_ps(_mm512_maskz_loadu_ps(lanes, phases), phase));
  return k;
}

// The lanes of a block of `bins` bins.
AVX512 LANES __mmask16 first_lanes(std::size_t bins) {
  return bins >= 16 ? every_lane : __mmask16((1u << bins) - 1);
}

// The fold of n bins, a block of 16 at a time from load(i, bins). Four
// blocks at a time, every first stage before any second one: the second
// stage's chain of double operations is long, and fewer blocks leave the
// core waiting on it (measured, a bin of the pass: two blocks took an
// eighth more time than four, one a fifth more than two).
template <class Load>
AVX512BW LANES std::size_t add_blocks(Load load, float* mags, float* phases, std::size_t n) {
  std::size_t k = 0, i = 0;
  for (; i + 64 <= n; i += 64) {
    const PartsBlock b0 = load(i, 16), b1 = load(i + 16, 16), b2 = load(i + 32, 16), b3 = load(i + 48, 16);
    k += add_parts_block(b0, mags + i, phases + i, every_lane);
    k += add_parts_block(b1, mags + i + 16, phases + i + 16, every_lane);
    k += add_parts_block(b2, mags + i + 32, phases + i + 32, every_lane);
    k += add_parts_block(b3, mags + i + 48, phases + i + 48, every_lane);
  }
  for (; i < n; i += 16) {
    const std::size_t bins = std::min<std::size_t>(16, n - i);
    k += add_parts_block(load(i, bins), mags + i, phases + i, first_lanes(bins));
  }
  return k;
}

// Blocks from two arrays of floats.
struct PartsLoad {
  const float* re;
  const float* im;
  AVX512 LANES PartsBlock operator()(std::size_t i, std::size_t bins) const {
    return parts_block(re + i, im + i, first_lanes(bins));
  }
};

AVX512BW std::size_t add_parts_avx512(const float* re, const float* im, float* mags, float* phases, std::size_t n) {
  return add_blocks(PartsLoad{re, im}, mags, phases, n);
}

// The same fold from bins as they lie: 16 bins' 32 words (`bins` of them,
// the rest loaded as 1.0) taken apart in the registers the pass works in.
// Reading them so spares a pass that would copy every input into host
// order first.
AVX512BW LANES PartsBlock pairs_block(const std::uint32_t* w, bool reversed, std::size_t bins) {
  const __mmask16 first = first_lanes(2 * bins), second = bins > 8 ? first_lanes(2 * bins - 16) : 0;
  __m512 re, im;
  take_apart(w, reversed, first, second, &re, &im);
  const __mmask16 lanes = first_lanes(bins);
  const __m512 one = _mm512_set1_ps(1.0f);
  return parts_block(_mm512_mask_mov_ps(one, lanes, re), _mm512_mask_mov_ps(one, lanes, im));
}

struct PairsLoad {
  const std::uint32_t* w;
  bool reversed;
  AVX512BW LANES PartsBlock operator()(std::size_t i, std::size_t bins) const {
    return pairs_block(w + 2 * i, reversed, bins);
  }
};

AVX512BW std::size_t add_pairs_avx512(const std::uint32_t* w, bool reversed, float* mags, float* phases,
                                      std::size_t n) {
  return add_blocks(PairsLoad{w, reversed}, mags, phases, n);
}

#endif  // VECMATH_HAVE_SLEEF

WIDEST void add_magnitudes(const float* re, const float* im, float* mags, std::size_t n) {
  for (std::size_t i = 0; i < n; i++) mags[i] += magnitude(re[i], im[i]);
}

WIDEST void add(const float* v, float* sums, std::size_t n) {
  for (std::size_t i = 0; i < n; i++) sums[i] += v[i];
}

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

void add_magnitudes_and_phases(std::span<const float> re, std::span<const float> im, std::span<float> mags,
                               std::span<float> phases) {
#if VECMATH_HAVE_SLEEF
  if (active_isa() == Isa::avx512) {
    count_fallbacks(add_parts_avx512(re.data(), im.data(), mags.data(), phases.data(), re.size()));
    return;
  }
#endif
  // Elsewhere the angles of a stretch first, then its sums.
  constexpr std::size_t stretch = 256;
  float angle[stretch];
  for (std::size_t i = 0; i < re.size(); i += stretch) {
    std::size_t n = std::min(stretch, re.size() - i);
    atan2_exact(im.subspan(i, n), re.subspan(i, n), {angle, n});
    add_magnitudes(re.data() + i, im.data() + i, mags.data() + i, n);
    add(angle, phases.data() + i, n);
  }
}

float Pairs::value(std::size_t k) const {
  std::uint32_t w = words[k];
  return std::bit_cast<float>(reversed ? std::byteswap(w) : w);
}

void add_magnitudes_and_phases(Pairs bins, std::span<float> mags, std::span<float> phases) {
#if VECMATH_HAVE_SLEEF
  if (active_isa() == Isa::avx512) {
    count_fallbacks(add_pairs_avx512(bins.words.data(), bins.reversed, mags.data(), phases.data(), bins.size()));
    return;
  }
#endif
  // Elsewhere a stretch's parts apart first, then their sums.
  constexpr std::size_t stretch = 256;
  float re[stretch], im[stretch];
  for (std::size_t i = 0; i < bins.size(); i += stretch) {
    std::size_t n = std::min(stretch, bins.size() - i);
    for (std::size_t j = 0; j < n; j++) {
      re[j] = bins.value(2 * (i + j));
      im[j] = bins.value(2 * (i + j) + 1);
    }
    add_magnitudes_and_phases({re, n}, {im, n}, mags.subspan(i, n), phases.subspan(i, n));
  }
}

void polar_exact(std::span<const float> angle, std::span<const float> mag,
                 std::span<float> re, std::span<float> im) {
  count_fallbacks(polar_kernels[int(active_isa())]({angle.data(), mag.data(), re.data(), im.data()}, angle.size()));
}

namespace scalar {
void atan2_exact(std::span<const float> y, std::span<const float> x, std::span<float> out) {
  plain(Atan2{y.data(), x.data(), out.data()}, y.size());
}
void add_magnitudes_and_phases(std::span<const float> re, std::span<const float> im, std::span<float> mags,
                               std::span<float> phases) {
  for (std::size_t i = 0; i < re.size(); i++) {
    float phase = scalar_atan2(im[i], re[i]);
    mags[i] += magnitude(re[i], im[i]);
    phases[i] += phase;
  }
}
void polar_exact(std::span<const float> angle, std::span<const float> mag,
                 std::span<float> re, std::span<float> im) {
  plain(Polar{angle.data(), mag.data(), re.data(), im.data()}, angle.size());
}
}  // namespace scalar

}  // namespace vecmath

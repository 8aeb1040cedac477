#include "vecmath.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#if VECMATH_HAVE_SLEEF
#include <immintrin.h>

#include "lanes.h"
#include "vector_atan2.h"
#include "vector_log.h"
#endif

namespace vecmath {
namespace {

std::atomic<std::uint64_t> fallbacks{0};

// The expressions themselves, one value each. Each is compiled once, so
// that every path shares its code: which NaN a product of two NaNs gives
// depends on the order of the operands in the machine code.
[[gnu::noinline]] float scalar_log(float x, float factor) {
  return static_cast<float>(std::log(static_cast<double>(x)) * static_cast<double>(factor));
}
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
struct Log {
  const float* x;
  float factor;
  float* out;
  static constexpr std::size_t outputs = 1;
  void at(std::size_t i) const { out[i] = scalar_log(x[i], factor); }
};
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

// A kernel computes the first n values of a call and returns how many
// outputs it left to the scalar expressions. The plain one leaves all.
template <class Call>
using Kernel = std::size_t (*)(Call, std::size_t n);
struct Kernels {
  Kernel<Log> log;
  Kernel<Atan2> atan2;
  Kernel<Polar> polar;
};

template <class Call>
std::size_t plain(Call c, std::size_t n) {
  for (std::size_t i = 0; i < n; i++) c.at(i);
  return n * Call::outputs;
}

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

// Our log (vector_log.h) is within 2^-42 of glibc's; both are multiplied
// by the same factor and rounded to double, so the library's product lies
// within 2^11 + 1 units in the last place of ours, p. Rounding p to a
// normal float drops the low 29 bits of its significand, and the points
// halfway between two floats are where those read 2^28 (the powers of two,
// where the unit changes, are floats). Where they lie farther than
// `log_band` from 2^28, no halfway point lies between the two products, so
// both round to the float kept. That needs p of a normal float's size:
// logs of normal floats other than 1.0 lie between 2^-25 and 2^7 in size,
// so factors between `log_factor_min` and `log_factor_max` in size keep p
// so, and others take the plain loop; 1.0 gives 0.0 from both.
constexpr std::int64_t log_halfway = 1 << 28, log_band = 1 << 12;
constexpr float log_factor_min = 0x1p-100f, log_factor_max = 0x1p100f;

// SLEEF's entry points for each instruction set (its header declares
// them only when the build itself targets that set). The 3.5-ulp atan2 runs
// twice as fast as the 1-ulp one, and our own on AVX-512 in 60% of the
// time of that; the 3.5-ulp sincos a third to a half faster than the 1-ulp
// one. Its log is not used: our own, on floats, runs in 40% of the time of
// its 1-ulp one, and its 3.5-ulp one ran 40 times slower in most processes
// on the host measured (an AMD Zen 5).
#define AVX2 [[gnu::target("avx2,fma")]]
#define AVX512 [[gnu::target("avx512f")]]
extern "C" {
struct Sleef___m128d_2 { __m128d x, y; };
struct Sleef___m256d_2 { __m256d x, y; };
struct Sleef___m512d_2 { __m512d x, y; };
__m128d Sleef_atan2d2_u35sse2(__m128d, __m128d);
AVX2 __m256d Sleef_atan2d4_u35avx2(__m256d, __m256d);
Sleef___m128d_2 Sleef_sincosd2_u35sse2(__m128d);  // x the sine, y the cosine
AVX2 Sleef___m256d_2 Sleef_sincosd4_u35avx2(__m256d);
AVX512 Sleef___m512d_2 Sleef_sincosd8_u35avx512f(__m512d);
}

// Each instruction set: its vector functions, the lanes of its blocks of
// atan2, its widening of floats to doubles (the log's: one instruction
// where GCC's cast takes four on AVX-512) and its mask of one bit per
// lane, in functions of the set's own target, which GCC inlines into the
// kernel of that set once the generic code below is inlined there.
struct Sse2 : Lanes<2> {
  using Atan2Lanes = Lanes<2>;
  static void atan2(const F* y, const F* x, D* out) {
    *out = D(Sleef_atan2d2_u35sse2(__m128d(wide(F(U(*y) & 0x7FFFFFFFu))), __m128d(wide(*x))));
  }
  static void sincos(const D* a, D* s, D* c) {
    auto r = Sleef_sincosd2_u35sse2(__m128d(*a));
    *s = D(r.x), *c = D(r.y);
  }
  static D wide(F v) { return __builtin_convertvector(v, D); }
  static unsigned mask(const I* m) { return ((*m)[0] & 1) | ((*m)[1] & 2); }
};
struct Avx2 : Lanes<4> {
  using LogLanes = Lanes<4>;
  AVX2 static void log(const F* x, D* out) { log_lanes<4>(*x, out); }
  // Lanes whose product's low 29 bits lie within `log_band` of 2^28.
  AVX2 static unsigned halfway(D p) {
    const __m256i low = _mm256_and_si256(_mm256_sub_epi64(__m256i(p), _mm256_set1_epi64x(log_halfway - log_band)),
                                         _mm256_set1_epi64x((1 << 29) - 2 * log_band));
    return _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(low, _mm256_setzero_si256())));
  }
  using Atan2Lanes = Lanes<4>;
  AVX2 static void atan2(const F* y, const F* x, D* out) {
    *out = D(Sleef_atan2d4_u35avx2(__m256d(wide(F(U(*y) & 0x7FFFFFFFu))), __m256d(wide(*x))));
  }
  AVX2 static void sincos(const D* a, D* s, D* c) {
    auto r = Sleef_sincosd4_u35avx2(__m256d(*a));
    *s = D(r.x), *c = D(r.y);
  }
  AVX2 static D wide(F v) { return vecmath::LogLanes<4>::wide(v); }
  AVX2 static unsigned mask(const I* m) { return _mm_movemask_ps(__m128(*m)); }
};
struct Avx512 : Lanes<8> {
  using LogLanes = Lanes<16>;  // two vectors of doubles
  AVX512 static void log(const LogLanes::F* x, D* out) { log_lanes<16>(*x, out); }
  // The same, in a mask.
  AVX512 static __mmask8 halfway(D p) {
    return _mm512_testn_epi64_mask(_mm512_sub_epi64(__m512i(p), _mm512_set1_epi64(log_halfway - log_band)),
                                   _mm512_set1_epi64((1 << 29) - 2 * log_band));
  }
  using Atan2Lanes = Lanes<16>;  // two vectors of doubles
  AVX512 static void atan2(const Atan2Lanes::F* y, const Atan2Lanes::F* x, D* out) {
    __m512d lo, hi;
    atan2_lanes(__m512(*y), __m512(*x), &lo, &hi);
    out[0] = D(lo), out[1] = D(hi);
  }
  AVX512 static void sincos(const D* a, D* s, D* c) {
    auto r = Sleef_sincosd8_u35avx512f(__m512d(*a));
    *s = D(r.x), *c = D(r.y);
  }
  AVX512 static D wide(F v) { return vecmath::LogLanes<8>::wide(v); }
  AVX512 static unsigned mask(const I* m) { return _mm256_movemask_ps(__m256(*m)); }
};

// What follows is only ever inlined into the kernels of one instruction
// set below, so no vector crosses a call of another ABI (hence -Wno-psabi).
#define LANES [[gnu::always_inline]] inline

// Comparisons are made on the 32-bit lanes of floats, which every
// instruction set compares: GCC splits wider ones into scalars when
// inlining templates. A float's bits, sign cleared, order its sizes.
constexpr int float_tiny = 0x00800000;        // FLT_MIN
constexpr int float_huge = 0x7F7FFFF0;        // just below FLT_MAX
constexpr int float_infinite = 0x7F800000;
constexpr int float_wide_angle = 0x47800000;  // 2^16, beyond which angles go to the scalar call
constexpr int float_atan2_top = std::bit_cast<int>(atan2_top);

// Lanes whose bits lie outside [lo, hi), by one unsigned comparison; a
// negative float's bits lie above every positive one's.
template <class V>
LANES typename V::I beyond(typename V::U b, int lo, int hi) {
  return typename V::I(b - unsigned(lo) >= unsigned(hi - lo));
}
// Lanes whose size is outside [lo, hi), NaN included.
template <class V>
LANES typename V::I outside(typename V::F v, int lo, int hi) {
  return beyond<V>(typename V::U(v) & 0x7FFFFFFFu, lo, hi);
}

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

// A vector of floats from the array, or of its first n with the rest
// filled with 1.0: W of them, or as many as Vec holds.
template <class Vec>
LANES Vec fill(const float* p, std::size_t n) {
  Vec v = Vec{} + 1.0f;
  std::memcpy(&v, p, n * sizeof(float));
  return v;
}
template <class V>
LANES typename V::F load(const float* p, std::size_t n) {
  return fill<typename V::F>(p, n);
}
template <class V>
LANES void store(float* p, typename V::F v, std::size_t n) {
  std::memcpy(p, &v, n * sizeof(float));
}

// Runs scalar(lane) for each of the first n lanes whose bit is set in
// `lanes`, or, in the second form, whose lane of the vector mask m is set;
// returns how many ran.
template <class F>
LANES std::size_t redo(unsigned lanes, std::size_t n, F scalar) {
  std::size_t k = 0;
  for (unsigned l = lanes & ((2u << (n - 1)) - 1); l; l &= l - 1, k++)
    scalar(std::countr_zero(l));
  return k;
}
template <class V, class F>
LANES std::size_t redo(typename V::I m, std::size_t n, F scalar) {
  return redo(V::mask(&m), n, scalar);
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

// AVX-512's on its 16 lanes, in masks: GCC compares its own vectors of 16
// lane by lane. Of the set's own target, not forced inline, like the
// sets' functions above.
AVX512 LANES __mmask16 beyond16(__m512i b, int lo, int hi) {
  return _mm512_cmpge_epu32_mask(_mm512_sub_epi32(b, _mm512_set1_epi32(lo)), _mm512_set1_epi32(hi - lo));
}
AVX512 LANES __mmask16 outside16(__m512 v, int lo, int hi) {
  return beyond16(_mm512_and_si512(_mm512_castps_si512(v), _mm512_set1_epi32(0x7FFFFFFF)), lo, hi);
}
AVX512 LANES __m512 narrow16(Avx512::D p0, Avx512::D p1) {
  const __m256 lo = _mm512_maskz_cvtpd_ps(0xFF, __m512d(p0)), hi = _mm512_maskz_cvtpd_ps(0xFF, __m512d(p1));
  return __m512(__builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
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

// Levels, the logs times the factor, rounded to float and stored, n of
// them; returns a bit for each lane the scalar call must redo: an input
// outside the vector log's range (negative floats included: it reads no
// sign), or a float not vouched for (see `log_band`).
template <class V>
LANES unsigned round_levels(typename V::LogLanes::F x, const typename V::D* r, float factor, float* out,
                            std::size_t n) {
  const typename V::D p = r[0] * double(factor);
  store<V>(out, __builtin_convertvector(p, typename V::F), n);
  auto refused = beyond<V>(typename V::U(x), float_tiny, float_huge);
  return V::mask(&refused) | V::halfway(p);
}
template <>
AVX512 inline unsigned round_levels<Avx512>(Lanes<16>::F x, const Avx512::D* r, float factor, float* out,
                                           std::size_t n) {
  const Avx512::D p0 = r[0] * double(factor), p1 = r[1] * double(factor);
  _mm512_mask_storeu_ps(out, __mmask16((2u << (n - 1)) - 1), narrow16(p0, p1));
  return beyond16(__m512i(x), float_tiny, float_huge) | Avx512::halfway(p0) | unsigned(Avx512::halfway(p1)) << 8;
}

// A block of a call: its n <= W values from index i, in two steps. The
// first computes the vector results; the second rounds them, stores them
// and hands the doubtful lanes to the scalar expressions. A run of blocks
// takes its first steps before any second one, so that the vector functions
// follow one another instead of each waiting on the checks of the last.
// Every input of a block is loaded again before its outputs are stored, so
// an output may be an input.
//
// The vector log takes a block of V::LogLanes values (W or 2W) and gives
// their logs in a vector of W doubles for each W.
template <class V>
LANES void results(const Log& c, std::size_t i, std::size_t n, typename V::D* r) {
  auto x = fill<typename V::LogLanes::F>(c.x + i, n);
  V::log(&x, r);
}
template <class V>
LANES std::size_t check(const Log& c, std::size_t i, std::size_t n, const typename V::D* r) {
  auto x = fill<typename V::LogLanes::F>(c.x + i, n);
  return redo(round_levels<V>(x, r, c.factor, c.out + i, n), n,
              [&](int l) { c.out[i + l] = scalar_log(x[l], c.factor); });
}

// The vector atan2 takes a block of V::Atan2Lanes values (W or 2W) and
// gives the angle of |y| in a vector of W doubles for each W; y's sign is
// given to the float.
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

template <class V>
constexpr std::size_t W = sizeof(typename V::D) / sizeof(double);

// Blocks whose results are computed before any is checked.
constexpr std::size_t run = 16;

// The values of a block: W, or as many as the vector log or atan2 takes.
template <class V, class Call>
constexpr std::size_t block = W<V>;
template <class V>
constexpr std::size_t block<V, Log> = sizeof(typename V::LogLanes::F) / sizeof(float);
template <class V>
constexpr std::size_t block<V, Atan2> = sizeof(typename V::Atan2Lanes::F) / sizeof(float);

// A whole call, in runs of whole blocks and a last short block.
template <class V, class Call>
LANES std::size_t lanes(const Call& c, std::size_t n) {
  constexpr std::size_t B = block<V, Call>;
  typename V::D r[run][2];
  std::size_t i = 0, k = 0;
  while (i + B <= n) {
    std::size_t blocks = std::min(run, (n - i) / B);
    for (std::size_t b = 0; b < blocks; b++) results<V>(c, i + b * B, B, r[b]);
    for (std::size_t b = 0; b < blocks; b++) k += check<V>(c, i + b * B, B, r[b]);
    i += blocks * B;
  }
  if (i < n) {
    results<V>(c, i, n - i, r[0]);
    k += check<V>(c, i, n - i, r[0]);
  }
  return k;
}

// The kernels of each instruction set, chosen at run time: the default
// build carries no host-specific flags.
template <class Call>
std::size_t sse2(Call c, std::size_t n) { return lanes<Sse2>(c, n); }
template <class Call>
AVX2 std::size_t avx2(Call c, std::size_t n) { return lanes<Avx2>(c, n); }
template <class Call>
AVX512 std::size_t avx512(Call c, std::size_t n) { return lanes<Avx512>(c, n); }

#endif  // VECMATH_HAVE_SLEEF

// SSE2 has no fused multiply-add for the log: there the plain loop serves.
constexpr Kernels table[] = {
    {plain, plain, plain},
#if VECMATH_HAVE_SLEEF
    {plain, sse2, sse2},
    {avx2, avx2, avx2},
    {avx512, avx512, avx512},
#endif
};

Isa detect() {
#if VECMATH_HAVE_SLEEF
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return Isa::avx512;
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return Isa::avx2;
  return Isa::sse2;
#else
  return Isa::scalar;
#endif
}

thread_local const Kernels* active = &table[int(host_isa())];

void count(std::size_t k) {
  if (k) fallbacks.fetch_add(k, std::memory_order_relaxed);
}

}  // namespace

Isa host_isa() {
  static const Isa isa = detect();
  return isa;
}

Isa use_isa(Isa isa) {
  isa = std::min(isa, host_isa());
  active = &table[int(isa)];
  return isa;
}

OnVectors on_vectors(Isa isa) {
  const Kernels& k = table[int(std::min(isa, host_isa()))];
  return {k.log != plain<Log>, k.atan2 != plain<Atan2>, k.polar != plain<Polar>};
}

const char* isa_name(Isa isa) {
  constexpr const char* names[] = {"scalar", "sse2", "avx2", "avx512"};
  return names[int(isa)];
}

std::uint64_t scalar_fallbacks() { return fallbacks.load(std::memory_order_relaxed); }

void log_scaled(std::span<const float> x, float factor, std::span<float> out) {
#if VECMATH_HAVE_SLEEF
  const bool vouched = std::fabs(factor) >= log_factor_min && std::fabs(factor) <= log_factor_max;
#else
  const bool vouched = false;
#endif
  count((vouched ? active->log : plain<Log>)({x.data(), factor, out.data()}, x.size()));
}

void atan2_exact(std::span<const float> y, std::span<const float> x, std::span<float> out) {
  count(active->atan2({y.data(), x.data(), out.data()}, y.size()));
}

void polar_exact(std::span<const float> angle, std::span<const float> mag,
                 std::span<float> re, std::span<float> im) {
  count(active->polar({angle.data(), mag.data(), re.data(), im.data()}, angle.size()));
}

namespace scalar {
void log_scaled(std::span<const float> x, float factor, std::span<float> out) {
  plain(Log{x.data(), factor, out.data()}, x.size());
}
void atan2_exact(std::span<const float> y, std::span<const float> x, std::span<float> out) {
  plain(Atan2{y.data(), x.data(), out.data()}, y.size());
}
void polar_exact(std::span<const float> angle, std::span<const float> mag,
                 std::span<float> re, std::span<float> im) {
  plain(Polar{angle.data(), mag.data(), re.data(), im.data()}, angle.size());
}
}  // namespace scalar

}  // namespace vecmath

// What the vector kernels of the library's functions share: each
// instruction set's lanes and vector functions, the checks of a lane's
// range, the loads and stores of a block, and the runs of blocks a call is
// computed in. For vecmath's own files only.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vecmath.h"

#if VECMATH_HAVE_SLEEF
#include <immintrin.h>

#include "lanes.h"
#include "vector_atan2.h"
#include "vector_log.h"
#include "vector_words.h"
#endif

namespace vecmath {

// The instruction set the calling thread runs on (use_isa); the count of
// values left to the scalar call (scalar_fallbacks); whether the log runs
// on vectors on a set (on_vectors).
Isa active_isa();
void count_fallbacks(std::size_t k);
bool log_on_vectors(Isa isa);

namespace {

// A kernel computes the first n values of a call and returns how many
// outputs it left to the scalar expressions. The plain one leaves all.
template <class Call>
using Kernel = std::size_t (*)(Call, std::size_t n);

template <class Call>
std::size_t plain(Call c, std::size_t n) {
  for (std::size_t i = 0; i < n; i++) c.at(i);
  return n * Call::outputs;
}

#if VECMATH_HAVE_SLEEF

// SLEEF's entry points for each instruction set (its header declares
// them only when the build itself targets that set). The 3.5-ulp atan2 runs
// twice as fast as the 1-ulp one, and our own on AVX-512 in 60% of the
// time of that; the 3.5-ulp sincos a third to a half faster than the 1-ulp
// one. Its log is not used: our own, on floats, runs in 40% of the time of
// its 1-ulp one, and its 3.5-ulp one ran 40 times slower in most processes
// on the host measured (an AMD Zen 5).
#define AVX2 [[gnu::target("avx2,fma")]]
#define AVX512 [[gnu::target("avx512f")]]
// With its byte shuffles: the x86-64 level the kernels are chosen by has both.
#define AVX512BW [[gnu::target("avx512f,avx512bw")]]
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

// Rounding a double p of a normal float's size to float drops the low 29
// bits of its significand; the points halfway between two floats are where
// those read 2^28. A result known within `band` units of p's last place
// rounds as p does unless they lie within `band` of 2^28: a bit for each
// such lane, which the scalar call must redo.
template <class V>
unsigned near_halfway(typename V::D p, std::int64_t band);
template <>
AVX2 inline unsigned near_halfway<Avx2>(Avx2::D p, std::int64_t band) {
  const __m256i low = _mm256_and_si256(_mm256_sub_epi64(__m256i(p), _mm256_set1_epi64x((1 << 28) - band)),
                                       _mm256_set1_epi64x((1 << 29) - 2 * band));
  return _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(low, _mm256_setzero_si256())));
}
template <>
AVX512 LANES unsigned near_halfway<Avx512>(Avx512::D p, std::int64_t band) {
  return _mm512_testn_epi64_mask(_mm512_sub_epi64(__m512i(p), _mm512_set1_epi64((1 << 28) - band)),
                                 _mm512_set1_epi64((1 << 29) - 2 * band));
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

template <class V>
constexpr std::size_t W = sizeof(typename V::D) / sizeof(double);

// Blocks whose results are computed before any is checked.
constexpr std::size_t run = 16;

// The values of a block: W, or as many as the function's vector takes
// (the log's and atan2's, in their files).
template <class V, class Call>
constexpr std::size_t block = W<V>;

// A block of a call: its n <= block values from index i, in two steps,
// results() and check(), which each function's file gives for its call.
// The first computes the vector results; the second rounds them, stores
// them and hands the doubtful lanes to the scalar expressions. A run of
// blocks takes its first steps before any second one, so that the vector
// functions follow one another instead of each waiting on the checks of
// the last. Every input of a block is loaded again before its outputs are
// stored, so an output may be an input.
//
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

}  // namespace
}  // namespace vecmath

// The natural log of floats four (AVX2) or sixteen (AVX-512) at once, in
// double precision.
// A float is 2^k z with z in [0.7, 1.4); z lies in one of 16 pieces of that
// range, whose centre c gives log z = log c + log1p(z / c - 1). With
// |z / c - 1| < 0.03 the series of log1p to its eighth power leaves out less
// than 2^-43 of the result, which decides the rounding to float of nearly
// every value (log.cc) with two terms fewer than a double's precision
// would take. The piece holding 1.0 has 1.0 as its centre, so that near 1
// nothing cancels. vecmath_proof measures the distance to the C library's
// log for every normal float: under 2^-42 of its size. Zero, subnormal,
// negative, infinite and NaN inputs give values of no meaning; callers
// hand them to the library.
#pragma once

#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "lanes.h"

namespace vecmath {

// The bits of 0x1.66p-1 (0.699...), where the pieces start; each spans
// 2^19 float bit patterns.
inline constexpr std::int32_t log_start = 0x3F330000;

struct LogTable {
  alignas(64) double inv[16];  // 1 / c
  alignas(64) double log[16];  // log c
};

inline const LogTable log_table = [] {
  LogTable t;
  for (int i = 0; i < 16; i++) {
    double lo = std::bit_cast<float>(log_start + (i << 19));
    double hi = std::bit_cast<float>(log_start + ((i + 1) << 19));
    double c = lo <= 1.0 && 1.0 < hi ? 1.0 : (lo + hi) / 2;
    t.inv[i] = 1.0 / c;
    t.log[i] = -std::log(t.inv[i]);
  }
  return t;
}();

// What the log needs of one instruction set's lanes: the widening of floats
// and integers, a fused multiply-add, and a look-up in a table of 16
// doubles. AVX-512's are written with intrinsics, since GCC splits its
// vector casts into halves, and with zero-masking, since its plain
// intrinsics warn (in GCC 12) of an uninitialised value that is none; the
// gather likewise masked.
template <int W>
struct LogLanes;
template <>
struct LogLanes<4> : Lanes<4> {
  [[gnu::target("avx2,fma")]] static D wide(F v) { return __builtin_convertvector(v, D); }
  [[gnu::target("avx2,fma")]] static D wide(I v) { return __builtin_convertvector(v, D); }
  [[gnu::target("avx2,fma")]] static D fma(D a, D b, D c) { return D(_mm256_fmadd_pd(__m256d(a), __m256d(b), __m256d(c))); }
  [[gnu::target("avx2,fma")]] static D lookup(const double* t, I i) {
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    return D(_mm256_mask_i32gather_pd(_mm256_setzero_pd(), t, __m128i(i), all, 8));
  }
};
template <>
struct LogLanes<8> : Lanes<8> {
  [[gnu::target("avx512f")]] static D wide(F v) { return D(_mm512_maskz_cvtps_pd(0xFF, __m256(v))); }
  [[gnu::target("avx512f")]] static D wide(I v) { return D(_mm512_maskz_cvtepi32_pd(0xFF, __m256i(v))); }
  [[gnu::target("avx512f")]] static D fma(D a, D b, D c) { return D(_mm512_fmadd_pd(__m512d(a), __m512d(b), __m512d(c))); }
  [[gnu::target("avx512f")]] static D lookup(const double* t, I i) {
    return D(_mm512_permutex2var_pd(_mm512_load_pd(t), _mm512_maskz_cvtepi32_epi64(0xFF, __m256i(i)), _mm512_load_pd(t + 8)));
  }
};

// log1p r = r - r^2 (1/2 - r/3 + r^2/4 - ... + r^6/8): the coefficients
// of the bracket from the highest.
inline constexpr double log1p_series[] = {1.0 / 8, -1.0 / 7, 1.0 / 6, -1.0 / 5, 1.0 / 4, -1.0 / 3, 1.0 / 2};

// x as 2^k z and the piece of z, on W lanes of integers: 16 at once on
// AVX-512, whose doubles then take them in halves.
template <int W>
struct Reduced {
  typename Lanes<W>::F z;
  typename Lanes<W>::I piece, k;
};
template <int W>
[[gnu::always_inline]] inline Reduced<W> reduce(typename Lanes<W>::F x) {
  using U = typename Lanes<W>::U;
  using I = typename Lanes<W>::I;
  // Unsigned, since the subtraction wraps for negative floats (values of no
  // meaning, but no undefined behaviour); k by an arithmetic shift.
  const U bits = U(x), from = bits - unsigned(log_start);
  return {typename Lanes<W>::F(bits - (from & 0xFF800000u)), I((from >> 19) & 15u), I(from) >> 23};
}

// Inlined into a function of the set's own target, where GCC inlines the
// set's operations in turn.
template <int W>
[[gnu::always_inline]] inline typename LogLanes<W>::D log_reduced(const Reduced<W>& x) {
  using S = LogLanes<W>;
  using D = typename S::D;
  const D r = S::fma(S::wide(x.z), S::lookup(log_table.inv, x.piece), D{} - 1.0);
  D q = D{} + log1p_series[0];
  for (std::size_t n = 1; n < std::size(log1p_series); n++) q = S::fma(q, r, D{} + log1p_series[n]);
  const D log1p = S::fma(-(r * r), q, r);
  const D base = S::fma(S::wide(x.k), D{} + 0x1.62e42fefa39efp-1, S::lookup(log_table.log, x.piece));
  return base + log1p;
}

// Half h of 16 lanes. Forced inline, like all that passes vectors here,
// so that no vector crosses a call of another ABI, even unoptimised.
template <int h, class V>
[[gnu::always_inline]] inline auto half(V v) {
  return __builtin_shufflevector(v, v, 8 * h, 8 * h + 1, 8 * h + 2, 8 * h + 3, 8 * h + 4, 8 * h + 5, 8 * h + 6,
                                 8 * h + 7);
}
template <int h>
[[gnu::always_inline]] inline Reduced<8> half(const Reduced<16>& r) {
  return {half<h>(r.z), half<h>(r.piece), half<h>(r.k)};
}

// The logs of W = 4 floats (AVX2), or of 16 in two vectors of 8 (AVX-512).
template <int W>
[[gnu::always_inline]] inline void log_lanes(typename Lanes<W>::F x, typename LogLanes<W == 16 ? 8 : W>::D* out) {
  const Reduced<W> r = reduce<W>(x);
  if constexpr (W == 16) {
    out[0] = log_reduced<8>(half<0>(r));
    out[1] = log_reduced<8>(half<1>(r));
  } else {
    out[0] = log_reduced<W>(r);
  }
}

}  // namespace vecmath

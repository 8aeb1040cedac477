// The angle of (|y|, x), atan2(|y|, x), of 16 floats at once on AVX-512, in
// double precision, for normal y and x below 2^125 in size.
// With n and d the smaller and the larger of |y| and |x|, the angle is
// a = atan(n / d), or pi/2 - a where |y| > |x|, and pi less that where
// x < 0. Of t = n / d, c = k/16 is the nearest of 16 centres (k at most
// 15, from an estimate of t good to 2^-13), and
//   atan t = atan c + atan u,  u = (t - c) / (1 + t c) = (n - c d) / (d + c n),
// where |u| < 0.033. c has 4 bits and n, d 24, and n > d/33 where k > 0, so
// n - c d and d + c n are exact in double. The division is done in float
// and corrected once in double: r = 1 / float(d + c n) is within 2^-23 of
// the reciprocal, q = (n - c d) r, and u = q + (n - c d - (d + c n) q) r
// is within 2^-46 + 2^-53 of the quotient (the error of r, squared). The
// series of atan u to its ninth power leaves out less than 2^-52 of it;
// the rounding of the series, the centre's arc tangent and the two sums
// add at most 8 ulps, on sums no smaller than their terms' differences.
// So the angle is within 2^-46 + 2^-49 of the true one; vecmath_proof
// measures its distance to the C library's. Other inputs give values of no
// meaning; callers hand them to the library.
#pragma once

#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace vecmath {

// The bound above in units of 2^-52 of the angle, with the C library's
// 2^-52: how far the vector atan2 may lie from the library's.
inline constexpr double atan2_ulps = 73;

// Sizes from here on are not taken: d + c n would leave the floats.
inline constexpr float atan2_top = 0x1p125f;

struct Atan2Table {
  alignas(64) double centre[16];  // atan(k / 16)
};
inline const Atan2Table atan2_table = [] {
  Atan2Table t;
  for (int k = 0; k < 16; k++) t.centre[k] = std::atan(k / 16.0);
  return t;
}();

// The series of (atan u - u) / u^3 in u^2, from the highest power.
inline constexpr double atan_series[] = {1.0 / 9, -1.0 / 7, 1.0 / 5, -1.0 / 3};

// Eight of the 16 lanes, widened: n, d, c and r as above, k, and which
// lanes have |y| > |x| and x < 0.
struct Atan2Half {
  __m512d n, d, c, r;
  __m256i k;
  __mmask8 steep, behind;
};

[[gnu::target("avx512f")]] inline __m512d atan2_half(const Atan2Half& h) {
  const __m512d num = _mm512_fnmadd_pd(h.c, h.d, h.n), den = _mm512_fmadd_pd(h.c, h.n, h.d);
  const __m512d q = _mm512_mul_pd(num, h.r);
  const __m512d u = _mm512_fmadd_pd(_mm512_fnmadd_pd(den, q, num), h.r, q), s = _mm512_mul_pd(u, u);
  __m512d p = _mm512_set1_pd(atan_series[0]);
  for (int i = 1; i < 4; i++) p = _mm512_fmadd_pd(p, s, _mm512_set1_pd(atan_series[i]));
  const __m512i k = _mm512_maskz_cvtepu32_epi64(0xFF, h.k);
  const __m512d centre =
      _mm512_permutex2var_pd(_mm512_load_pd(atan2_table.centre), k, _mm512_load_pd(atan2_table.centre + 8));
  __m512d a = _mm512_add_pd(centre, _mm512_fmadd_pd(_mm512_mul_pd(u, s), p, u));
  // pi/2 - a, pi - a, pi/2 + a: a negated where one of the two holds.
  a = _mm512_mask_sub_pd(a, h.steep ^ h.behind, _mm512_setzero_pd(), a);
  __m512d turn = _mm512_maskz_mov_pd(h.behind, _mm512_set1_pd(std::numbers::pi));
  turn = _mm512_mask_mov_pd(turn, h.steep, _mm512_set1_pd(std::numbers::pi / 2));
  return _mm512_add_pd(turn, a);
}

// AVX-512's plain intrinsics warn (in GCC 12) of an uninitialised value
// that is none; their zero-masking forms, with every lane, do not.
inline constexpr __mmask16 every_lane = 0xFFFF;

// The lower and the upper halves of v (GCC's casts between widths, too,
// warn), and eight floats widened.
[[gnu::target("avx512f")]] inline __m256 lower(__m512 v) {
  return __m256(__builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7));
}
[[gnu::target("avx512f")]] inline __m256 upper(__m512 v) {
  return __m256(__builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15));
}
[[gnu::target("avx512f")]] inline __m256i lower(__m512i v) {
  return __m256i(__builtin_shufflevector(v, v, 0, 1, 2, 3));
}
[[gnu::target("avx512f")]] inline __m256i upper(__m512i v) {
  return __m256i(__builtin_shufflevector(v, v, 4, 5, 6, 7));
}
[[gnu::target("avx512f")]] inline __m512d wide(__m256 v) { return _mm512_maskz_cvtps_pd(0xFF, v); }

// The first of the two stages, on the 16 floats: n, d, k, c and r as
// above, which lanes have |y| > |x| and x < 0, and which lie outside the
// range (a part's size below FLT_MIN or from atan2_top on, or NaN). A fold
// takes this stage of its next block before the second of the one before,
// so that the second stage's long chain of doubles overlaps more work.
struct Atan2Reduced {
  __m512 n, d, c, r;
  __m512i k;
  __mmask16 steep, behind, refused;
};

[[gnu::target("avx512f")]] inline Atan2Reduced atan2_reduce(__m512 y, __m512 x) {
  Atan2Reduced a;
  const __m512i size = _mm512_set1_epi32(0x7FFFFFFF);
  const __m512i ayi = _mm512_and_si512(_mm512_castps_si512(y), size);
  const __m512i axi = _mm512_and_si512(_mm512_castps_si512(x), size);
  const __m512 ay = _mm512_castsi512_ps(ayi), ax = _mm512_castsi512_ps(axi);
  // The sizes' bits order them as the floats do, NaNs above the rest, so
  // one comparison of each of n and d finds every lane out of range.
  const __m512i ni = _mm512_maskz_min_epu32(every_lane, ayi, axi), di = _mm512_maskz_max_epu32(every_lane, ayi, axi);
  a.refused = _mm512_cmplt_epu32_mask(ni, _mm512_set1_epi32(0x00800000)) |
              _mm512_cmpge_epu32_mask(di, _mm512_set1_epi32(std::bit_cast<int>(atan2_top)));
  a.n = _mm512_castsi512_ps(ni), a.d = _mm512_castsi512_ps(di);
  a.steep = _mm512_cmp_ps_mask(ay, ax, _CMP_GT_OQ);
  a.behind = _mm512_cmplt_epi32_mask(_mm512_castps_si512(x), _mm512_setzero_si512());
  // k rounded to nearest; a NaN estimate gives 2^31, which the limit catches.
  const __m512 t = _mm512_mul_ps(a.n, _mm512_maskz_rcp14_ps(every_lane, a.d));
  const __m512i k16 = _mm512_maskz_cvtps_epi32(every_lane, _mm512_mul_ps(t, _mm512_set1_ps(16.0f)));
  a.k = _mm512_maskz_min_epu32(every_lane, k16, _mm512_set1_epi32(15));
  a.c = _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(every_lane, a.k), _mm512_set1_ps(1.0f / 16));
  // c n + d is exact before its one rounding to float.
  a.r = _mm512_div_ps(_mm512_set1_ps(1.0f), _mm512_fmadd_ps(a.c, a.n, a.d));
  return a;
}

// The second stage: the angles of the first eight lanes into lo, of the
// last eight into hi.
[[gnu::target("avx512f")]] inline void atan2_angles(const Atan2Reduced& a, __m512d* lo, __m512d* hi) {
  *lo = atan2_half({wide(lower(a.n)), wide(lower(a.d)), wide(lower(a.c)), wide(lower(a.r)), lower(a.k),
                    __mmask8(a.steep), __mmask8(a.behind)});
  *hi = atan2_half({wide(upper(a.n)), wide(upper(a.d)), wide(upper(a.c)), wide(upper(a.r)), upper(a.k),
                    __mmask8(a.steep >> 8), __mmask8(a.behind >> 8)});
}

// Both stages of one block of 16.
[[gnu::target("avx512f")]] inline void atan2_lanes(__m512 y, __m512 x, __m512d* lo, __m512d* hi) {
  atan2_angles(atan2_reduce(y, x), lo, hi);
}

// How far the angles of n pairs (n a multiple of 16) lie from the C
// library's atan2(|y|, x), in units of 2^-52 of the latter: what the proof
// and the tests hold against atan2_ulps.
[[gnu::target("avx512f")]] inline void atan2_distances(const float* y, const float* x, std::size_t n, double* d) {
  for (std::size_t i = 0; i < n; i += 16) {
    __m512d lo, hi;
    atan2_lanes(_mm512_loadu_ps(y + i), _mm512_loadu_ps(x + i), &lo, &hi);
    _mm512_storeu_pd(d + i, lo);
    _mm512_storeu_pd(d + i + 8, hi);
    for (std::size_t l = i; l < i + 16; l++) {
      double want = std::atan2(std::fabs(double(y[l])), double(x[l]));
      d[l] = std::fabs(d[l] - want) / want * 0x1p52;
    }
  }
}

}  // namespace vecmath

// The natural log of eight floats at once, in double precision, for AVX-512.
// A float is 2^k z with z in [0.7, 1.4); z lies in one of 16 pieces of that
// range, whose centre c gives log z = log c + log1p(z / c - 1). With
// |z / c - 1| < 0.03 the series of log1p to its tenth power leaves out less
// than 2^-53 of the result. The piece holding 1.0 has 1.0 as its centre, so
// that near 1 nothing cancels. vecmath_proof measures the distance to the C
// library's log for every normal float: under 2 ulps. Zero, subnormal,
// negative, infinite and NaN inputs give values of no meaning; callers hand
// them to the library.
#pragma once

#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>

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

// Conversions are written as vector casts: GCC 12's intrinsics for them
// warn of an uninitialised value that is none.
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512d log8(__m256 x) {
  typedef int i8 __attribute__((vector_size(32)));
  typedef float f8 __attribute__((vector_size(32)));
  typedef long long l8 __attribute__((vector_size(64)));
  typedef double d8 __attribute__((vector_size(64)));
  const __m256i bits = _mm256_castps_si256(x);
  const __m256i from = _mm256_sub_epi32(bits, _mm256_set1_epi32(log_start));
  const __m256i k = _mm256_srai_epi32(from, 23);
  const __m512i piece =
      __m512i(__builtin_convertvector(i8(_mm256_and_si256(_mm256_srli_epi32(from, 19), _mm256_set1_epi32(15))), l8));
  // z: x with its exponent taken back by k.
  const __m256i zbits = _mm256_sub_epi32(bits, _mm256_and_si256(from, _mm256_set1_epi32(int(0xFF800000u))));
  const __m512d z = __m512d(__builtin_convertvector(f8(zbits), d8));
  const __m512d inv = _mm512_permutex2var_pd(_mm512_load_pd(log_table.inv), piece, _mm512_load_pd(log_table.inv + 8));
  const __m512d logc = _mm512_permutex2var_pd(_mm512_load_pd(log_table.log), piece, _mm512_load_pd(log_table.log + 8));
  const __m512d r = _mm512_fmadd_pd(z, inv, _mm512_set1_pd(-1.0));
  // log1p r = r - r^2 (1/2 - r/3 + r^2/4 - ... + r^8/10)
  __m512d q = _mm512_set1_pd(1.0 / 10);
  for (int n = 9; n >= 2; n--) q = _mm512_fmadd_pd(q, r, _mm512_set1_pd((n % 2 ? -1.0 : 1.0) / n));
  const __m512d log1p = _mm512_fnmadd_pd(_mm512_mul_pd(r, r), q, r);
  const __m512d base = _mm512_fmadd_pd(__m512d(__builtin_convertvector(i8(k), d8)), _mm512_set1_pd(0x1.62e42fefa39efp-1), logc);
  return _mm512_add_pd(base, log1p);
}

}  // namespace vecmath

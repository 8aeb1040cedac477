// Bins as they lie (vecmath.h) in AVX-512 registers: 16 bins' 32 words
// taken apart into their parts or their magnitudes, and 16 levels put back
// as 32 words, each beside +0.0, as the walk writes them. Each word's bytes
// are reversed where `reversed`, so that a pass over a file's words needs
// no copy of them in host order.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace vecmath {

#define VECTOR_WORDS [[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline

VECTOR_WORDS __m512i reverse_bytes(__m512i w) {
  return _mm512_shuffle_epi8(w, _mm512_set4_epi32(0x0C0D0E0F, 0x08090A0B, 0x04050607, 0x00010203));
}

// The first and second parts of 16 bins, of which the words in `first` of
// the first 16 and `second` of the last 16 are loaded (the rest read 0).
VECTOR_WORDS void take_apart(const std::uint32_t* w, bool reversed, __mmask16 first, __mmask16 second, __m512* re,
                             __m512* im) {
  __m512i a = _mm512_maskz_loadu_epi32(first, w), b = _mm512_maskz_loadu_epi32(second, w + 16);
  if (reversed) a = reverse_bytes(a), b = reverse_bytes(b);
  const __m512i even = _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
  const __m512i odd = _mm512_add_epi32(even, _mm512_set1_epi32(1));
  *re = _mm512_castsi512_ps(_mm512_permutex2var_epi32(a, even, b));
  *im = _mm512_castsi512_ps(_mm512_permutex2var_epi32(a, odd, b));
}

// The magnitudes of 16 bins: the squares' sum in the scalar expression's
// order (magnitude.h), im's first, and its float root, the float nearest
// the double root (trig.cc). The sum is written out, as GCC takes a vector
// sum's operands in either order, and where both are NaN the first one's
// is the sum: so a bin gives the NaN the walk's loops give it.
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512 magnitudes16(__m512 re, __m512 im) {
  __m512 sum;
  asm("vaddps %2, %1, %0" : "=v"(sum) : "v"(_mm512_mul_ps(im, im)), "v"(_mm512_mul_ps(re, re)));
  return _mm512_maskz_sqrt_ps(0xFFFF, sum);
}

// The same from their 32 words.
VECTOR_WORDS __m512 magnitudes16(const std::uint32_t* w, bool reversed) {
  __m512 re, im;
  take_apart(w, reversed, 0xFFFF, 0xFFFF, &re, &im);
  return magnitudes16(re, im);
}

// 16 levels as 32 words, each level's beside a +0.0 (whose bits read the
// same in either byte order).
VECTOR_WORDS void put_beside_zeros(__m512 level, bool reversed, std::uint32_t* w) {
  __m512i v = _mm512_castps_si512(level);
  if (reversed) v = reverse_bytes(v);
  // Indices from 16 on take a lane of the zeros.
  const __m512i low = _mm512_set_epi32(23, 7, 22, 6, 21, 5, 20, 4, 19, 3, 18, 2, 17, 1, 16, 0);
  const __m512i high = _mm512_add_epi32(low, _mm512_set1_epi32(8));
  const __m512i zeros = _mm512_setzero_si512();
  _mm512_storeu_si512(w, _mm512_permutex2var_epi32(v, low, zeros));
  _mm512_storeu_si512(w + 16, _mm512_permutex2var_epi32(v, high, zeros));
}

#undef VECTOR_WORDS

}  // namespace vecmath

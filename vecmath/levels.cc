// Levels straight from bins as they lie: each block of 16 bins loaded,
// taken apart, measured and written back as levels beside +0.0 in one
// pass (decibel's, with its log, in log.cc). The walk's runs take four
// passes for it (the magnitudes of each input, the levels, the join) and
// leave the square root's unit idle between them: measured, the arithmetic
// of `subtract`'s pieces in about half their time, of `modulus`'s in 0.55.
#include "kernels.h"
#include "vecmath.h"

namespace vecmath {
namespace {

#if VECMATH_HAVE_SLEEF

AVX512BW std::size_t magnitude_levels_avx512(const std::uint32_t* w, bool reversed, std::uint32_t* out,
                                             std::size_t bins) {
  std::size_t i = 0;
  for (; i + 16 <= bins; i += 16) put_beside_zeros(magnitudes16(w + 2 * i, reversed), reversed, out + 2 * i);
  return i;
}

AVX512BW std::size_t magnitude_differences_avx512(const std::uint32_t* a, const std::uint32_t* b, bool reversed,
                                                  std::uint32_t* out, std::size_t bins) {
  std::size_t i = 0;
  for (; i + 16 <= bins; i += 16) {
    const __m512 level = _mm512_sub_ps(magnitudes16(a + 2 * i, reversed), magnitudes16(b + 2 * i, reversed));
    put_beside_zeros(level, reversed, out + 2 * i);
  }
  return i;
}

#endif  // VECMATH_HAVE_SLEEF

}  // namespace

// Without the vector math, no kernel: every run goes the walk's way.
std::size_t magnitude_levels([[maybe_unused]] Pairs in, [[maybe_unused]] std::span<std::uint32_t> out) {
#if VECMATH_HAVE_SLEEF
  if (active_isa() == Isa::avx512) return magnitude_levels_avx512(in.words.data(), in.reversed, out.data(), in.size());
#endif
  return 0;
}

std::size_t magnitude_differences([[maybe_unused]] Pairs a, [[maybe_unused]] Pairs b,
                                  [[maybe_unused]] std::span<std::uint32_t> out) {
#if VECMATH_HAVE_SLEEF
  if (active_isa() == Isa::avx512)
    return magnitude_differences_avx512(a.words.data(), b.words.data(), a.reversed, out.data(), a.size());
#endif
  return 0;
}

}  // namespace vecmath

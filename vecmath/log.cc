// The log of each float times a factor (decibel's levels): on vectors by
// our own log (vector_log.h), each level vouched for by its bits.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "kernels.h"
#include "vecmath.h"

namespace vecmath {
namespace {

// The expression itself, compiled once, so that every path shares its
// code: which NaN a product of two NaNs gives depends on the order of the
// operands in the machine code.
[[gnu::noinline]] float scalar_log(float x, float factor) {
  return static_cast<float>(std::log(static_cast<double>(x)) * static_cast<double>(factor));
}

// A call: its arrays, and its value at index i by the scalar expression,
// the input read before the output is written, so that the output may be
// the input.
struct Log {
  const float* x;
  float factor;
  float* out;
  static constexpr std::size_t outputs = 1;
  void at(std::size_t i) const { out[i] = scalar_log(x[i], factor); }
};

constexpr float log_factor_min = 0x1p-100f, log_factor_max = 0x1p100f;

#if VECMATH_HAVE_SLEEF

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
constexpr std::int64_t log_band = 1 << 12;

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
  return V::mask(&refused) | near_halfway<V>(p, log_band);
}
// AVX-512's 16 levels in a register.
AVX512 LANES __mmask16 levels16(Lanes<16>::F x, const Avx512::D* r, float factor, __m512* level) {
  const Avx512::D p0 = r[0] * double(factor), p1 = r[1] * double(factor);
  *level = narrow16(p0, p1);
  return beyond16(__m512i(x), float_tiny, float_huge) | near_halfway<Avx512>(p0, log_band) |
         near_halfway<Avx512>(p1, log_band) << 8;
}
template <>
AVX512 inline unsigned round_levels<Avx512>(Lanes<16>::F x, const Avx512::D* r, float factor, float* out,
                                           std::size_t n) {
  __m512 level;
  const __mmask16 doubtful = levels16(x, r, factor, &level);
  _mm512_mask_storeu_ps(out, __mmask16((2u << (n - 1)) - 1), level);
  return doubtful;
}

// The vector log takes a block of V::LogLanes values (W or 2W) and gives
// their logs in a vector of W doubles for each W.
template <class V>
constexpr std::size_t block<V, Log> = sizeof(typename V::LogLanes::F) / sizeof(float);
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

// decibel's levels straight from bins as they lie (levels.cc says why in
// one pass): each block's magnitudes, their levels vouched for as above or
// redone by the scalar call, put beside +0.0. The level of each lane of a
// block, redone where not vouched for; how many were.
AVX512 LANES std::size_t checked_levels(Lanes<16>::F m, const Avx512::D* r, float factor, __m512* level) {
  const __mmask16 doubtful = levels16(m, r, factor, level);
  if (!doubtful) [[likely]]
    return 0;
  alignas(64) float mag[16], l16[16];
  _mm512_store_ps(mag, __m512(m));
  _mm512_store_ps(l16, *level);
  const std::size_t k = redo(doubtful, 16, [&](int l) { l16[l] = scalar_log(mag[l], factor); });
  *level = _mm512_load_ps(l16);
  return k;
}

// Four blocks at a time, every log before any check: a block's chain from
// its words to its level is long, and one or two at a time left the core
// waiting on it (measured, the arithmetic of `decibel`'s pieces: 0.8 of the
// time of one at a time, 0.9 of the walk's separate passes; eight and
// sixteen no faster).
constexpr std::size_t log_blocks = 4;

AVX512BW std::size_t magnitude_logs_avx512(const std::uint32_t* w, bool reversed, float factor, std::uint32_t* out,
                                           std::size_t bins) {
  std::size_t redone = 0;
  for (std::size_t i = 0; i + 16 * log_blocks <= bins; i += 16 * log_blocks) {
    Avx512::LogLanes::F m[log_blocks];
    Avx512::D r[log_blocks][2];
    for (std::size_t b = 0; b < log_blocks; b++) {
      m[b] = Avx512::LogLanes::F(magnitudes16(w + 2 * (i + 16 * b), reversed));
      Avx512::log(&m[b], r[b]);
    }
    for (std::size_t b = 0; b < log_blocks; b++) {
      __m512 level;
      redone += checked_levels(m[b], r[b], factor, &level);
      put_beside_zeros(level, reversed, out + 2 * (i + 16 * b));
    }
  }
  return redone;
}

#endif  // VECMATH_HAVE_SLEEF

// The kernel of each instruction set. SSE2 has no fused multiply-add for
// the log: there the plain loop serves.
constexpr Kernel<Log> kernels[] = {
    plain,
#if VECMATH_HAVE_SLEEF
    plain,
    avx2,
    avx512,
#endif
};

}  // namespace

bool log_on_vectors(Isa isa) { return kernels[int(std::min(isa, host_isa()))] != plain<Log>; }

void log_scaled(std::span<const float> x, float factor, std::span<float> out) {
  const bool vouched = std::fabs(factor) >= log_factor_min && std::fabs(factor) <= log_factor_max;
  count_fallbacks((vouched ? kernels[int(active_isa())] : plain<Log>)({x.data(), factor, out.data()}, x.size()));
}

std::size_t magnitude_logs([[maybe_unused]] Pairs in, [[maybe_unused]] float factor,
                           [[maybe_unused]] std::span<std::uint32_t> out) {
#if VECMATH_HAVE_SLEEF
  const bool vouched = std::fabs(factor) >= log_factor_min && std::fabs(factor) <= log_factor_max;
  if (vouched && active_isa() == Isa::avx512) {
    count_fallbacks(magnitude_logs_avx512(in.words.data(), in.reversed, factor, out.data(), in.size()));
    return in.size() / (16 * log_blocks) * (16 * log_blocks);
  }
#endif
  return 0;
}

namespace scalar {
void log_scaled(std::span<const float> x, float factor, std::span<float> out) {
  plain(Log{x.data(), factor, out.data()}, x.size());
}
}  // namespace scalar

}  // namespace vecmath

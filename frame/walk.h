// The packed spectrum layout and its walk: element 0 is the DC value,
// element 1 the Nyquist value, then bins (re, im) at even k >= 2. A lone last
// value (odd length) is a bin whose imaginary part is 0.0 and which has no
// second slot. The walk hands a tool's rule (rule.h) runs of bins, or of
// their magnitudes, in host order, or to a fold, and to a rule's one-pass
// kernel, the bins as they lie, whatever piece of a frame in file order it
// is given.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "magnitude.h"
#include "rule.h"

namespace frame {

// The magnitude rule shared by the arithmetic tools (magnitude.h).
inline float bin_magnitude(float re, float im) { return vecmath::magnitude(re, im); }

// Applies a rule to the values from index `first` (even) on of a frame in
// file byte order: `out`, of the same size, receives the results; it may
// be `in` itself.
void apply(const Rule& r, std::size_t first, std::span<const std::uint32_t> in, std::span<std::uint32_t> out);
// The same for two inputs of one size; `out` may be `a`.
void apply(const Rule2& r, std::size_t first, std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
           std::span<std::uint32_t> out);
// In place: `v`, or `a`, becomes the output.
inline void apply(const Rule& r, std::size_t first, std::span<std::uint32_t> v) { apply(r, first, v, v); }
inline void apply(const Rule2& r, std::size_t first, std::span<std::uint32_t> a, std::span<const std::uint32_t> b) {
  apply(r, first, a, b, a);
}
// Running sums, for rules that fold: the values of a frame as pairs kept
// apart, sums.re[j] and sums.im[j] those of its values 2j and 2j + 1: of
// the DC and Nyquist values for j = 0, of bin j otherwise (a lone last
// value's second sum being of zeros). A stretch of a frame from value index
// `first` (even) has its pairs from first / 2 on.
//
// Adds the values from index `first` on of an input in file byte order to
// their sums, (in.size() + 1) / 2 pairs.
void fold(const Fold& r, std::size_t first, std::span<const std::uint32_t> in, Bins sums);
// Turns the sums of `count` inputs of the pairs from `first` on into the
// output's values, in place.
void finish(const Fold& r, int count, std::size_t first, Bins sums);
// Pairs into values in file byte order: out.size() of them, the last pair
// giving only its first when that is odd.
void join(Bins pairs, std::span<std::uint32_t> out);

}  // namespace frame

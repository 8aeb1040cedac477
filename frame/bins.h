// The packed spectrum layout and its walk: element 0 is the DC value,
// element 1 the Nyquist value, then bins (re, im) at even k >= 2. A lone last
// value (odd length) is a bin whose imaginary part is 0.0 and which has no
// second slot. The walk hands a tool's rule (rule.h) runs of bins in host
// order, whatever piece of a frame in file order it is given.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "rule.h"

namespace frame {

// The magnitude rule shared by the arithmetic tools: single-precision
// squares and sum, a double-precision square root, rounded to single.
inline float bin_magnitude(float re, float im) {
  float a = im * im;
  float b = re * re;
  float s = a + b;
  return static_cast<float>(std::sqrt(static_cast<double>(s)));
}

// Each bin's magnitude in its first slot and +0.0 in its second.
void magnitudes(Bins b);

// Applies a rule to the values from index `first` (even) on of a frame in
// file byte order, in place.
void apply(const Rule& r, std::size_t first, std::span<std::uint32_t> v);
// The same for two inputs: `a` becomes the output, given `b` of the same size.
void apply(const Rule2& r, std::size_t first, std::span<std::uint32_t> a, std::span<const std::uint32_t> b);
// Adds the values from index `first` on of an input in file byte order to
// `sums`, the sums of the same values in host order, with room for a lone
// last value's second slot (its size is that of `in` rounded up to even).
void fold(const Fold& r, std::size_t first, std::span<const std::uint32_t> in, std::span<float> sums);
// Finishes the sums from index `first` (even) on, in place: whole bins, a
// lone last value's padded to one.
void finish(const Fold& r, int count, std::size_t first, std::span<float> sums);

}  // namespace frame

// The packed spectrum layout and its walk: element 0 is the DC value,
// element 1 the Nyquist value, then bins (re, im) at even k >= 2. A lone last
// value (odd length) is a bin whose imaginary part is 0.0 and which has no
// second slot. A tool states its arithmetic as a rule; the walk here owns the
// layout, odd lengths, piece offsets and the file's byte order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

namespace frame {

// The magnitude rule shared by the arithmetic tools: single-precision
// squares and sum, a double-precision square root, rounded to single.
inline float bin_magnitude(float re, float im) {
  float a = im * im;
  float b = re * re;
  float s = a + b;
  return static_cast<float>(std::sqrt(static_cast<double>(s)));
}

// A run of bins in host order, their parts apart, so that a rule's loops
// run over plain arrays.
struct Bins {
  std::span<float> re, im;
  std::size_t size() const { return re.size(); }
};

// One input to one output of its length, in place: what becomes of the DC
// or Nyquist value, and of a run of bins.
struct Rule {
  float (*edge)(float v);
  void (*bins)(Bins b);
};

// Two inputs of one length to one output, formed in place in the first.
struct Rule2 {
  float (*edge)(float a, float b);
  void (*bins)(Bins a, Bins b);
};

// Any number of inputs folded, in order, into running sums that start at
// 0.0, then finished: fold_edge and fold_bins add one input's values to the
// sums; finish_edge and finish_bins turn the sums of `count` inputs into
// the output's values.
struct Fold {
  float (*fold_edge)(float sum, float v);
  void (*fold_bins)(Bins sums, Bins in);
  float (*finish_edge)(float sum, int count);
  void (*finish_bins)(Bins sums, int count);
};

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

// The plain walk: f(k, re, im) for each bin, k = 2, 4, ... < length.
template <class F>
inline void for_each_bin(std::span<const float> v, F f) {
  std::size_t k = 2;
  for (; k + 1 < v.size(); k += 2) f(k, v[k], v[k + 1]);
  if (k < v.size()) f(k, v[k], 0.0f);
}

}  // namespace frame

// The tools' contract: a tool states its arithmetic as a rule over runs of
// bins, or of their magnitudes, and over the DC and Nyquist values; the
// walk (walk.h) owns the layout, odd lengths, piece offsets and the file's
// byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "vecmath.h"

namespace frame {

// A run of bins in host order, their parts apart, so that a rule's loops
// run over plain arrays.
struct Bins {
  std::span<float> re, im;
  std::size_t size() const { return re.size(); }
};

// A run of bins as they lie in the input (vecmath.h): what a fold reads, in
// one pass, without a copy of every input in host order first.
using vecmath::Pairs;

// One input to one output of its length, in place: what becomes of the DC
// or Nyquist value, and the levels a run of bins' magnitudes (bin_magnitude)
// become, in their place. Every bin's second slot becomes +0.0.
// Where the vector math has the same levels straight from the bins as they
// lie (vecmath.h), `bins` names it: the walk hands it each run first, and
// `levels` what it leaves. Both must give the same bits.
struct Rule {
  float (*edge)(float v);
  void (*levels)(std::span<float> magnitudes);
  std::size_t (*bins)(Pairs in, std::span<std::uint32_t> out) = nullptr;
};

// Two inputs of one length to one output, formed in the first: the levels
// from the magnitudes of both inputs' bins, in the first's place.
struct Rule2 {
  float (*edge)(float a, float b);
  void (*levels)(std::span<float> a, std::span<const float> b);
  std::size_t (*bins)(Pairs a, Pairs b, std::span<std::uint32_t> out) = nullptr;
};

// Any number of inputs folded, in order, into running sums that start at
// 0.0, then finished: fold_edge and fold_bins add one input's values to the
// sums (two for each bin, whatever they mean to the tool); finish_edge and
// finish_bins turn the sums of `count` inputs into the output's values.
struct Fold {
  float (*fold_edge)(float sum, float v);
  void (*fold_bins)(Bins sums, Pairs in);
  float (*finish_edge)(float sum, int count);
  void (*finish_bins)(Bins sums, int count);
};

}  // namespace frame

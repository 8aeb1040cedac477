// The DC and Nyquist values are averaged; each bin takes the mean of the
// input magnitudes and, as its angle, the sum of the input phases brought
// into [-PI, PI] by steps of PI (a half turn, not a full one).
#include "average.h"

#include <cmath>

namespace average {

namespace {

// The float nearest pi, a little above it; every comparison and step of the
// angle uses this value.
const float PI = static_cast<float>(std::atan(1.0) * 4.0);

// One rounded step at a time, never a remainder: near a multiple of PI a
// remainder can differ in the last place and in the number of steps.
float angle(float phase) {
  while (PI < phase) phase -= PI;
  while (phase < -PI) phase += PI;
  return phase;
}

float fold_edge(float sum, float v) { return sum + v; }

// A bin's sums: its magnitudes in the first slot, its phases in the second.
void fold_bins(frame::Bins sums, frame::Bins in) {
  for (std::size_t i = 0; i < in.size(); i++) {
    sums.re[i] += frame::bin_magnitude(in.re[i], in.im[i]);
    sums.im[i] += static_cast<float>(std::atan2(double(in.im[i]), double(in.re[i])));
  }
}

float finish_edge(float sum, int count) { return sum / static_cast<float>(count); }

void finish_bins(frame::Bins sums, int count) {
  for (std::size_t i = 0; i < sums.size(); i++) {
    float mag = sums.re[i] / static_cast<float>(count);
    float phase = angle(sums.im[i]);
    sums.re[i] = static_cast<float>(std::cos(double(phase)) * double(mag));
    sums.im[i] = static_cast<float>(std::sin(double(phase)) * double(mag));
  }
}

}  // namespace

const frame::Fold rule{fold_edge, fold_bins, finish_edge, finish_bins};

}  // namespace average

// The DC and Nyquist values are averaged; each bin takes the mean of the
// input magnitudes and, as its angle, the sum of the input phases brought
// into [-PI, PI] by steps of PI (a half turn, not a full one).
#include "average.h"

#include <cmath>
#include <span>

#include "walk.h"
#include "widest.h"
#include "vecmath.h"

namespace average {

namespace {

// The float nearest pi, a little above it; every comparison and step of the
// angle uses this value.
const float PI = static_cast<float>(std::atan(1.0) * 4.0);

// Phase totals into angles in [-PI, PI]: one rounded step of PI at a time,
// never a remainder, which near a multiple of PI can differ in the last
// place and in the number of steps. Each pass takes one step in every lane
// that still needs one, so each lane takes the steps a loop of its own would.
WIDEST void angles(std::span<float> phase) {
  for (int stepped = 1; stepped;) {
    stepped = 0;
    for (float& p : phase) {
      int step = PI < p;
      p = step ? p - PI : p;
      stepped |= step;
    }
  }
  for (int stepped = 1; stepped;) {
    stepped = 0;
    for (float& p : phase) {
      int step = p < -PI;
      p = step ? p + PI : p;
      stepped |= step;
    }
  }
}

float fold_edge(float sum, float v) { return sum + v; }

// A bin's two sums are of its magnitudes (bin_magnitude) and of its phases.
// A phase is the arc tangent of im and re, in double precision, rounded to
// single: add_magnitudes_and_phases() adds exactly those.
void fold_bins(frame::Bins sums, frame::Pairs in) {
  std::span<float> magnitudes = sums.re, phases = sums.im;
  vecmath::add_magnitudes_and_phases(in, magnitudes, phases);
}

float finish_edge(float sum, int count) { return sum / static_cast<float>(count); }

WIDEST void means(std::span<float> sums, int count) {
  for (float& s : sums) s /= static_cast<float>(count);
}

// The mean magnitude at the angle: cos and sin of the angle in double
// precision times the magnitude, rounded to single, as polar_exact() gives.
void finish_bins(frame::Bins sums, int count) {
  std::span<float> magnitudes = sums.re, phases = sums.im;
  means(magnitudes, count);
  angles(phases);
  vecmath::polar_exact(phases, magnitudes, sums.re, sums.im);
}

}  // namespace

const frame::Fold rule{fold_edge, fold_bins, finish_edge, finish_bins};

}  // namespace average

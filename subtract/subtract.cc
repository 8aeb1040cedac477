// |a - b| for the DC and Nyquist values; for each bin the magnitude of a's
// bin less the magnitude of b's, with +0.0 in its second slot.
#include "subtract.h"

#include <cmath>

#include "walk.h"
#include "widest.h"

namespace subtract {

namespace {

float edge(float a, float b) { return std::fabs(a - b); }

WIDEST void levels(std::span<float> a, std::span<const float> b) {
  for (std::size_t i = 0; i < a.size(); i++) a[i] = a[i] - b[i];
}

}  // namespace

const frame::Rule2 rule{edge, levels, vecmath::magnitude_differences};

}  // namespace subtract

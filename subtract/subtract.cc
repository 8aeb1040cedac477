// |a - b| for the DC and Nyquist values; for each bin the magnitude of a's
// bin less the magnitude of b's, with +0.0 in its second slot.
#include "subtract.h"

#include <cmath>

#include "bins.h"
#include "simd.h"

namespace subtract {

namespace {

float edge(float a, float b) { return std::fabs(a - b); }

FRAME_WIDEST void bins(frame::Bins a, frame::Bins b) {
  for (std::size_t i = 0; i < a.size(); i++) {
    float mag = frame::bin_magnitude(a.re[i], a.im[i]);
    float mag2 = frame::bin_magnitude(b.re[i], b.im[i]);
    a.re[i] = mag - mag2;
    a.im[i] = 0.0f;
  }
}

}  // namespace

const frame::Rule2 rule{edge, bins};

}  // namespace subtract

// |DC| and |Nyquist|, then each bin's magnitude in its first slot and +0.0
// in its second.
#include "modulus.h"

#include <cmath>

#include "simd.h"

namespace modulus {

namespace {

float edge(float v) { return std::fabs(v); }

FRAME_WIDEST void bins(frame::Bins b) {
  for (std::size_t i = 0; i < b.size(); i++) {
    b.re[i] = frame::bin_magnitude(b.re[i], b.im[i]);
    b.im[i] = 0.0f;
  }
}

}  // namespace

const frame::Rule rule{edge, bins};

}  // namespace modulus

// 20 log10 of |DC|, of |Nyquist| and of each bin's magnitude; the second
// slot of every bin is +0.0.
#include "decibel.h"

#include <cmath>

namespace decibel {

namespace {

// Held in single precision: levels are meant to carry its rounding (1000.0
// gives the float just below 60.0).
const float factor = static_cast<float>(20.0 / std::log(10.0));

float level(float amplitude) { return static_cast<float>(std::log(double(amplitude)) * double(factor)); }

float edge(float v) { return level(std::fabs(v)); }

void bins(frame::Bins b) {
  for (std::size_t i = 0; i < b.size(); i++) {
    b.re[i] = level(frame::bin_magnitude(b.re[i], b.im[i]));
    b.im[i] = 0.0f;
  }
}

}  // namespace

const frame::Rule rule{edge, bins};

}  // namespace decibel

// 20 log10 of |DC|, of |Nyquist| and of each bin's magnitude; the second
// slot of every bin is +0.0.
#include "decibel.h"

#include <cmath>

#include "walk.h"
#include "vecmath.h"

namespace decibel {

namespace {

// Held in single precision: levels are meant to carry its rounding (1000.0
// gives the float just below 60.0).
const float factor = static_cast<float>(20.0 / std::log(10.0));

// The level of an amplitude is ln(amplitude) times the factor, in double
// precision, rounded to single: log_scaled() gives exactly that.
float edge(float v) {
  float amplitude = std::fabs(v);
  vecmath::log_scaled({&amplitude, 1}, factor, {&amplitude, 1});
  return amplitude;
}

void levels(std::span<float> magnitudes) { vecmath::log_scaled(magnitudes, factor, magnitudes); }

// The same straight from the bins, in one pass, where the vector math can.
std::size_t bins(frame::Pairs in, std::span<std::uint32_t> out) { return vecmath::magnitude_logs(in, factor, out); }

}  // namespace

const frame::Rule rule{edge, levels, bins};

}  // namespace decibel

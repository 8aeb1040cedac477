// |DC| and |Nyquist|, then each bin's magnitude in its first slot and +0.0
// in its second.
#include "modulus.h"

#include <cmath>

#include "walk.h"

namespace modulus {

namespace {

float edge(float v) { return std::fabs(v); }

// A bin's level is its magnitude.
void levels(std::span<float>) {}

}  // namespace

const frame::Rule rule{edge, levels, vecmath::magnitude_levels};

}  // namespace modulus

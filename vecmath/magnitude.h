// A bin's magnitude as every tool takes it: single-precision squares and
// their sum, im's square first, a double-precision square root rounded to
// single. Here, beneath the frame model, so that the vector math's folds
// and the walk share the one expression.
#pragma once

#include <cmath>

namespace vecmath {

inline float magnitude(float re, float im) {
  float a = im * im;
  float b = re * re;
  float s = a + b;
  return static_cast<float>(std::sqrt(static_cast<double>(s)));
}

}  // namespace vecmath

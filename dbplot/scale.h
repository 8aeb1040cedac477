// From a frame to screen values: the vertical positions of a decibel plot,
// 0 for -60 dB and below, 256 for 0 dB.
#pragma once

#include <climits>
#include <cmath>
#include <span>
#include <vector>

// Converts `frame` in place: element k becomes the screen value of point k
// for k < n, where n = length / 2 and point 0 is the DC value, point k bin k.
// The Nyquist value and a lone last value are never shown. Returns n.
// With `levels`, it is given each point's level in dB before the floor.
//
// A NaN power takes no part in the maximum. When normalising in single
// precision gives no picture (the maximum's power overflows, or underflows
// while some point's does not in double) the levels are taken in double
// precision instead, so the strongest point still sits at 256.
int screen_values(std::span<float> frame, bool absolute, std::vector<float>* levels = nullptr);

// A screen value truncated toward zero, as a float-to-int conversion would,
// but defined for every value: a NaN sits on the bottom line, and values
// past the int range are clamped so that the margin can still be added.
inline int screen_int(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 0x1p31f) return INT_MAX - 10;
  if (v < -0x1p31f) return INT_MIN;
  return static_cast<int>(v);
}

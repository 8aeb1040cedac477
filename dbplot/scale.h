// From a frame to levels and screen values: the vertical positions of a
// decibel plot, 0 at the bottom of the shown range and 256 at its top.
#pragma once

#include <climits>
#include <cmath>
#include <span>
#include <vector>

#include "geometry.h"

// How powers become levels: normalised to the strongest finite point (0 dB),
// absolute (scaled by n / 1.024e9), or full scale (10 log10 of the power
// itself, dBFS: a bin of magnitude 1 is 0 dBFS).
enum class Mode { normalised, absolute, full_scale };

// The level of each of a frame's n = length / 2 points in dB, not floored:
// point 0 is the DC value, point k bin k; the Nyquist value and a lone last
// value are never shown.
//
// A NaN power takes no part in the maximum and reads NaN; an infinite one
// reads +inf dB, and the finite points are levelled against the strongest
// finite one. When normalising in single precision gives no picture (the
// maximum's power overflows, or underflows while some point's does not in
// double) the levels are taken in double precision instead, and so is a
// scaled power that overflows single precision though its values do not.
std::vector<float> levels(std::span<const float> frame, Mode m);
inline std::vector<float> levels(std::span<const float> frame, bool absolute) {
  return levels(frame, absolute ? Mode::absolute : Mode::normalised);
}

// The levels of several frames shown together: normalised, all against the
// strongest finite point of them all; otherwise each as alone.
std::vector<std::vector<float>> levels(std::span<const std::span<const float>> frames, Mode m);

// The levels shown: from top - depth up to top, in dB.
struct Range {
  double top = 0;
  double depth = 60;
  bool operator==(const Range&) const = default;
};

// A level's screen value in that range: (level - top) / depth + 1, times
// 256, in double precision and rounded to float, after the floor at the
// bottom. +inf lies on the top line, NaN stays NaN. In the default range
// this is (dB / 60 + 1) * 256.
float screen_value(float level, Range r);

// A screen value truncated toward zero, as a float-to-int conversion would,
// but defined for every value: a NaN sits on the bottom line, and values
// past the int range are clamped so that the margin can still be added.
inline int screen_int(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 0x1p31f) return INT_MAX - margin;
  if (v < -0x1p31f) return INT_MIN;
  return static_cast<int>(v);
}

// The projection's row of each level: its screen value truncated, plus the
// bottom margin.
std::vector<int> rows(std::span<const float> levels, Range r);

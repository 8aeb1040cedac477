// Peaks of a frame's levels: the strongest, the local ones in order of
// level, and a peak's place and level refined between the bins.
#pragma once

#include <span>

#include "view.h"

// Whether a level has a place on the line and may be marked: neither NaN
// nor infinite.
bool finite_level(float level);

// The strongest finite point of `p`, the first of equals; -1 for none.
long strongest_finite(Points p, std::span<const float> levels);

// Point k is a local peak: finite, above the point before it and not below
// the one after it (a flat top counts at its first point). A missing or
// non-finite neighbour counts as lower.
bool local_peak(std::span<const float> levels, long k);

// From point `from`, the local peak of `p` next lower in level (`lower`)
// or next higher; of equal levels the one further right counts as lower.
// -1 when there is none.
long next_peak(Points p, std::span<const float> levels, long from, bool lower);

// A parabola through the levels in dB of point k and its two neighbours,
// as spectrum analysers fit a peak: its top's place (in points, k - 0.5 to
// k + 0.5) and level. Only where k stands above both finite neighbours.
struct Fit {
  bool ok = false;
  double k = 0, level = 0;
};
Fit fit_peak(std::span<const float> levels, long k);

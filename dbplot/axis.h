// The grid lines and their labels.
#pragma once

#include <string>
#include <vector>

#include "scale.h"
#include "view.h"

// A grid line at `at` (window x for a vertical line, projection y for a
// horizontal one), with its label. A minor line's label is shown only
// where it fits.
struct Tick {
  double at;
  std::string text;
  bool minor = false;
};

// What the axes name: Hz a reference bin (0 for bins), and the levels'
// unit ("dB", or "dBFS" at full scale).
struct Units {
  double hz_per_bin = 0;
  const char* level = "dB";
};

// The vertical grid of the default view (`plain`): 9 lines that divide the
// shown range into eighths, at the points floor(n·i / 8), each labelled
// with its point. Otherwise lines at round values, 1, 2 or 5 times a power
// of ten, as close as their labels allow, in bins or in Hz or kHz with the
// unit; on the logarithmic axis, the decades with minor lines at 2 and 5
// of each, and 1-2-5 steps inside a decade when fewer than two lines would
// be labelled.
std::vector<Tick> vertical_ticks(View v, Units u, int width, bool plain);

// The horizontal grid of the default view: 5 lines at 10 + 64·i labelled
// with their levels, the top one with its unit. Otherwise lines at a round
// step of 5, 10 or 20 dB as the depth asks, the highest with its unit.
std::vector<Tick> level_ticks(Range r, Units u, bool plain);

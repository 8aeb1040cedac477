// The grid lines and their labels.
#pragma once

#include <string>
#include <vector>

#include "scale.h"
#include "view.h"

// A grid line at `at` projection units (x for a vertical line, y for a
// horizontal one), with its label.
struct Tick {
  double at;
  std::string text;
};

// The vertical grid: 9 lines at 10 + floor(n·i / 8) that divide the shown
// range into eighths, each labelled with the point it stands at (in Hz when
// `hz_per_bin` is above 0); on the logarithmic axis, the decades within the
// shown range, and their multiples too where fewer than two decades show.
std::vector<Tick> vertical_ticks(View v, double hz_per_bin);

// The horizontal grid: 5 lines at 10 + 64·i, labelled with their levels in
// dB, the top one with its unit.
std::vector<Tick> level_ticks(Range r);

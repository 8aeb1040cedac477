// What the title, the readout box and a saved picture's caption say of the
// plot: its files, the point under the pointer, the peak and the marker.
#pragma once

#include <string>
#include <vector>

#include "plot.h"

// A line of text in a colour (8-bit RGB).
struct Line {
  std::string text;
  unsigned rgb = 0;
};

// The traces' paths as a title names them: "a.fft", or "a.fft + b.fft".
std::string names(const Plot& p);

// What the title adds after the names: each file's trouble, an empty frame,
// no finite value, the count of +inf and NaN points.
std::string notes(const Plot& p);

// A spot as the title reads it: "  bin K  F Hz  L dB", and after a peak's
// the refined place and level, "  fit F Hz  L dB" (or "  fit bin K.KK").
std::string spot_text(const Plot& p, Spot s, bool fit);

// The readout of window column x: the point of the first trace that has
// one there and each trace's level ("-" where it has none), then the
// distance from the marker. Empty off the plot.
std::string pointer_text(const Plot& p, int x, int width);

// The same in lines for the box beside the pointer: the place, each
// trace's level in its colour, the distance from the marker.
std::vector<Line> pointer_box(const Plot& p, int x, int width);

// A saved picture's caption: the paths, the rate, the mode and the levels
// shown, the range and the axis, the peak, the marker and the pointer
// (x < 0 for none).
std::vector<Line> caption(const Plot& p, int x, int width);

// The colour of trace j.
unsigned trace_colour(int j);

// Where the grid's labels go: small text inside the plot, each beside its
// line and clear of the others.
#pragma once

#include <string>
#include <vector>

#include "axis.h"

// A label with the left end of its baseline at (x, y) window pixels, y
// counted up from the bottom.
struct Label {
  int x, y;
  std::string text;
};

struct Glyphs {
  int width, ascent, descent;  // of one character, in pixels
};

// The levels at the left above their lines (the top one beneath it), the
// vertical lines' labels at the top right of them (the last one left of
// it), where a normalised plot has least of its data. A label that meets
// one placed before it goes a row further in, or is left out when it meets
// one there too. `n` points in a window `width` by
// `height` pixels.
std::vector<Label> place_labels(const std::vector<Tick>& verticals, const std::vector<Tick>& levels, int n,
                                int width, int height, Glyphs g);

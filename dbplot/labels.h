// Where the grid's labels go: small text inside the plot beside its line,
// clear of the data and of each other.
#pragma once

#include <string>
#include <vector>

#include "axis.h"

// A label with the left end of its baseline at (x, y) window pixels, y
// counted up from the bottom; `ground` when it stands on a white box of its
// own over data it could not avoid.
struct Label {
  int x, y;
  std::string text;
  bool ground = false;
};

struct Glyphs {
  int width, ascent, descent;  // of one character, in pixels
};

// A box of pixels, [left, right) by [bottom, top).
struct Box {
  int left, bottom, right, top;
  bool meets(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};

// Which pixels of a window `width` by `height` the data covers, y up.
struct Mask {
  int width = 0, height = 0;
  std::vector<bool> on;
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && on[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
  int count(const Box& b) const;
};

// Each label along its line: the levels above theirs (the top one beneath
// it), first at the left end, then the right end, then between; the
// vertical lines' labels right of theirs (the last one left of it), first
// at the top, then at the bottom, then between, a row at a time, then the
// same on the line's other side. A place
// where the data lies is taken only when no place along the line is clear:
// then the one that hides the fewest data pixels, on a white ground. A
// label that meets one placed before it, or one of `taken`, everywhere is
// left out, and so is a minor line's label that is not clear. The window
// is `width` by `height` pixels.
std::vector<Label> place_labels(const std::vector<Tick>& verticals, const std::vector<Tick>& levels, int width,
                                int height, Glyphs g, const Mask& data, std::vector<Box> taken = {});

// The box a label's pixels take, and with its ground.
Box label_box(const Label& l, Glyphs g);
Box ground_box(const Label& l, Glyphs g);

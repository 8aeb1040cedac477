// Drawing the plot into the current context's draw buffer.
#pragma once

#include "plot.h"
#include "text.h"

// Colours, as 8-bit RGB.
inline constexpr unsigned grid_grey = 0xbfbfbf;   // about 75% white
inline constexpr unsigned minor_grey = 0xe3e3e3;  // the log axis's 2s and 5s
inline constexpr unsigned label_grey = 0x707070;
inline constexpr unsigned mark_red = 0xff0000;
inline constexpr unsigned cursor_grey = 0x8c8c8c;  // the readout's line and box

// What is drawn over the plot: the readout at window column `pointer`
// (-1 for none) and the key table.
struct Overlay {
  int pointer = -1;
  bool help = false;
};

// The plot in a window `width` by `height` pixels: on white, the grid in
// grey, the data line of each frame in its colour (the first on top), the
// marks, the labels where the data leaves them room, the legend of several
// frames, then the readout and the key table over it all. The caller swaps
// the buffers.
void draw(const Plot& p, const Typeface& f, int width, int height, Overlay o);

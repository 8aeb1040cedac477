// Drawing the plot into the back buffer of the current context.
#pragma once

#include "plot.h"
#include "text.h"

// Colours, as 8-bit RGB.
inline constexpr unsigned grid_grey = 0xbfbfbf;   // about 75% white
inline constexpr unsigned label_grey = 0x707070;
inline constexpr unsigned mark_red = 0xff0000;

// The plot in a window `width` by `height` pixels: on white, the grid and
// its labels in grey, then the data line in black, the mark, and with
// `help` the key table over it all. The caller swaps the buffers.
void draw(const Plot& p, const Typeface& f, int width, int height, bool help);

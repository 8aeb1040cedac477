// Drawing the plot into the back buffer of the current context.
#pragma once

#include <span>

#include "view.h"

// The data line of the screen values over the grid, for a window `width`
// pixels wide; the caller swaps the buffers.
void draw(View v, std::span<const float> screen, int width);

// The shown range as a CSV table: what `c` writes beside the picture.
#pragma once

#include <string>

#include "plot.h"

// A header line, then one line for each point of the reference axis in the
// shown range: its bin, its frequency in Hz with a rate, then each trace's
// level in dB at that place (the trace's own point there, or its nearest
// where frames of other lengths share the axis; empty past a shorter
// frame's end). Numbers in the shortest form that reads back the same;
// NaN, inf and -inf as such. Fields with a comma, a quote or a line end
// are quoted.
std::string csv_table(const Plot& p);

// Numbers as the title and the axes print them.
#pragma once

#include <string>

// `v` with `decimals` decimals; never a minus sign on zero.
std::string number(double v, int decimals);

// Enough decimals to tell apart values `step` apart (at least 0).
int decimals_for(double step);

// What the title reads for point k at `level` dB: "  bin K  L dB" or
// "  DC  L dB"; with `hz_per_bin` above 0 the bin's frequency too,
// "  bin K  F Hz  L dB". A level prints to a tenth of a dB; a NaN reads NaN.
std::string point_text(long k, float level, double hz_per_bin);

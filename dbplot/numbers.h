// Numbers as the title and the axes print them.
#pragma once

#include <string>

// `v` with `decimals` decimals; never a minus sign on zero.
std::string number(double v, int decimals);

// Enough decimals to tell apart values `step` apart (at least 0).
int decimals_for(double step);

// A level to a tenth of a dB with its unit ("-23.4 dB"); inf, -inf, NaN.
std::string level_text(float level, const char* unit = "dB");

// What the title reads for point k at `level`: "  bin K  L dB" or
// "  DC  L dB"; with `hz_per_bin` above 0 the bin's frequency too,
// "  bin K  F Hz  L dB". A level prints to a tenth of a dB; a NaN reads NaN.
std::string point_text(long k, float level, double hz_per_bin, const char* unit = "dB");

// A frequency as point_text prints one of bins `hz_per_bin` apart.
std::string hz_text(double hz, double hz_per_bin);

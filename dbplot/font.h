// The one font of the plot's text, built in: 6 by 13 pixels a character.
#pragma once

#include <string>

inline constexpr int glyph_width = 6, glyph_height = 13;
inline constexpr int glyph_ascent = 11, glyph_descent = 2;
// The code our glyph table gives a capital delta (U+0394).
inline constexpr unsigned char delta_code = 127;

// The rows of character c from the top, each from the high bit; a question
// mark for a character the table lacks.
const unsigned char* glyph(unsigned char c);

// UTF-8 text as codes of the table: ASCII as it is, a capital delta as
// delta_code, any other character as a question mark.
std::string glyph_codes(const std::string& utf8);

// How many glyphs UTF-8 text takes.
inline std::size_t glyph_count(const std::string& utf8) { return glyph_codes(utf8).size(); }

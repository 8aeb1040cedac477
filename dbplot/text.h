// Text in the plot: the built-in font's glyphs as OpenGL display lists,
// the same in a window and in a picture drawn without a display.
#pragma once

#include <string>

struct Typeface {
  unsigned base = 0;  // the lists, one per code; 0 without them
  int width = 0, ascent = 0, descent = 0;  // of a glyph, in pixels
  int height() const { return ascent + descent; }
};

// The font for the current context.
Typeface load_font();

// Gives the font's lists back to the context.
void release_font(Typeface& f);

// Draws UTF-8 `s` with the left end of its baseline at (x, y) in the
// current projection, in the current colour; the row below the baseline is
// the glyphs' lowest but one.
void draw_text(const Typeface& f, double x, double y, const std::string& s);

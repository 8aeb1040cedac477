// Text in the plot: glyphs of the X server's core font `fixed`, always
// there, made into display lists by glXUseXFont.
#pragma once

#include <X11/Xlib.h>

#include <string>

struct Typeface {
  unsigned base = 0;  // the lists, one per character; 0 without a font
  int width = 0, ascent = 0, descent = 0;  // of a glyph, in pixels
  int height() const { return ascent + descent; }
};

// The font for the current context; none when the server has no `fixed`.
Typeface load_font(Display* dpy);

// Gives the font's lists back to the context.
void release_font(Typeface& f);

// Draws `s` with the left end of its baseline at (x, y) in the current
// projection, in the current colour.
void draw_text(const Typeface& f, double x, double y, const std::string& s);

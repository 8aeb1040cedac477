#include "text.h"

#include <GL/gl.h>

#include "font.h"

Typeface load_font() {
  Typeface f;
  f.base = glGenLists(128);
  if (!f.base) return f;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int c = 32; c < 128; c++) {
    // glBitmap takes the rows from the bottom.
    const unsigned char* g = glyph(static_cast<unsigned char>(c));
    GLubyte rows[glyph_height];
    for (int y = 0; y < glyph_height; y++) rows[y] = g[glyph_height - 1 - y];
    glNewList(f.base + unsigned(c), GL_COMPILE);
    glBitmap(glyph_width, glyph_height, 0, glyph_descent - 1, glyph_width, 0, rows);
    glEndList();
  }
  f.width = glyph_width;
  f.ascent = glyph_ascent;
  f.descent = glyph_descent;
  return f;
}

void release_font(Typeface& f) {
  if (f.base) glDeleteLists(f.base, 128);
  f = {};
}

void draw_text(const Typeface& f, double x, double y, const std::string& s) {
  if (!f.base) return;
  std::string codes = glyph_codes(s);
  glListBase(f.base);
  // Each character placed anew: a raster position moved past the window's
  // edge would make the rest invalid.
  for (std::size_t i = 0; i < codes.size(); i++) {
    if (codes[i] == ' ') continue;
    glRasterPos2d(x, y);
    glBitmap(0, 0, 0, 0, float(int(i) * f.width), 0, nullptr);  // moves the raster position by pixels
    glCallLists(1, GL_UNSIGNED_BYTE, &codes[i]);
  }
}

#include "text.h"

#include <GL/gl.h>
#include <GL/glx.h>

Typeface load_font(Display* dpy) {
  Typeface f;
  XFontStruct* x = XLoadQueryFont(dpy, "fixed");
  if (!x) return f;
  f.base = glGenLists(128);
  if (f.base) {
    glXUseXFont(x->fid, 32, 95, int(f.base) + 32);  // the printable ASCII characters
    f.width = x->max_bounds.width;
    f.ascent = x->ascent;
    f.descent = x->descent;
  }
  XFreeFont(dpy, x);
  return f;
}

void release_font(Typeface& f) {
  if (f.base) glDeleteLists(f.base, 128);
  f = {};
}

void draw_text(const Typeface& f, double x, double y, const std::string& s) {
  if (!f.base) return;
  glListBase(f.base);
  // Each character placed anew: some renderers' space moves nothing.
  for (std::size_t i = 0; i < s.size(); i++) {
    if (s[i] == ' ') continue;
    glRasterPos2d(x, y);
    glBitmap(0, 0, 0, 0, float(int(i) * f.width), 0, nullptr);  // moves the raster position by pixels
    glCallLists(1, GL_UNSIGNED_BYTE, &s[i]);
  }
}

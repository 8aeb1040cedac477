#include "draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "axis.h"
#include "keys.h"
#include "labels.h"

namespace {

void colour(unsigned rgb) { glColor3ub(GLubyte(rgb >> 16), GLubyte(rgb >> 8), GLubyte(rgb)); }

// x in window pixels, y in projection units or in pixels.
void project(int width, double height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
}

void line(double x0, double y0, double x1, double y1) {
  glBegin(GL_LINE_STRIP);
  glVertex2d(x0, y0);
  glVertex2d(x1, y1);
  glEnd();
}

void grid(const Plot& p, const Typeface& f, int width, int height, double sx) {
  auto verticals = vertical_ticks(p.view, p.hz_per_bin());
  auto levels = level_ticks(p.range);
  colour(grid_grey);
  for (auto& t : verticals) line(t.at * sx, margin, t.at * sx, plot_top);
  for (auto& t : levels) line(margin * sx, t.at, (p.n() + margin) * sx, t.at);
  if (!f.base) return;
  project(width, height);
  colour(label_grey);
  for (auto& l : place_labels(verticals, levels, p.n(), width, height, {f.width, f.ascent, f.descent}))
    draw_text(f, l.x, l.y, l.text);
  project(width, plot_height);
}

void data(const Plot& p, int width, double sx) {
  // A zoomed line stops at the plot's edges, the width of a line past them.
  bool zoomed = !p.view.whole();
  if (zoomed) {
    double left = margin * sx, right = (p.n() + margin) * sx;
    glScissor(int(left) - 1, 0, int(std::ceil(right - left)) + 3, 1 << 16);
    glEnable(GL_SCISSOR_TEST);
  }
  colour(0);
  glBegin(GL_LINE_STRIP);
  for (auto [x, y] : data_strip(p.view, p.rows, width)) glVertex2d(x, y);
  glEnd();
  if (zoomed) glDisable(GL_SCISSOR_TEST);
}

// A square around the marked point.
void mark(const Plot& p, int width, int height) {
  long k = p.peak();
  if (k < 0) return;
  double x = point_x(p.view, double(k), width), y = p.rows[std::size_t(k)] * height / double(plot_height);
  project(width, height);
  colour(mark_red);
  glBegin(GL_LINE_LOOP);
  glVertex2d(x - 5, y - 5);
  glVertex2d(x + 5, y - 5);
  glVertex2d(x + 5, y + 5);
  glVertex2d(x - 5, y + 5);
  glEnd();
  project(width, plot_height);
}

// The key table in a box in the middle of the window.
void help(const Typeface& f, int width, int height) {
  if (!f.base) return;
  auto table = key_table();
  int cols = 0, row = f.height() + 2;
  for (const char* s : table) cols = std::max(cols, int(std::strlen(s)));
  int w = cols * f.width + 16, h = int(table.size()) * row + 14;
  int x = std::max(0, (width - w) / 2), y = std::max(0, (height - h) / 2);
  project(width, height);
  colour(0xffffff);
  glRecti(x, y, x + w, y + h);
  colour(0);
  glBegin(GL_LINE_LOOP);
  glVertex2i(x + 1, y + 1);
  glVertex2i(x + w - 1, y + 1);
  glVertex2i(x + w - 1, y + h - 1);
  glVertex2i(x + 1, y + h - 1);
  glEnd();
  for (std::size_t i = 0; i < table.size(); i++)
    draw_text(f, x + 8, y + h - 7 - f.ascent - int(i) * row, table[i]);
  project(width, plot_height);
}

}  // namespace

void draw(const Plot& p, const Typeface& f, int width, int height, bool show_help) {
  glPointSize(2.0);
  glLineWidth(2.0);
  glClear(GL_COLOR_BUFFER_BIT);
  // Across in window pixels, up in projection units: what lies on a pixel
  // stays on it whatever the window's width.
  project(width, plot_height);
  double sx = width / (p.n() + double(margins));
  // No point, no picture: nothing but white.
  if (p.n() > 0) {
    grid(p, f, width, height, sx);
    data(p, width, sx);
    mark(p, width, height);
  }
  if (show_help) help(f, width, height);
}

#include "draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "axis.h"
#include "font.h"
#include "keys.h"
#include "labels.h"
#include "peaks.h"
#include "readout.h"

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

void frame_box(int x0, int y0, int x1, int y1) {
  glBegin(GL_LINE_LOOP);
  glVertex2d(x0 + 0.5, y0 + 0.5);
  glVertex2d(x1 - 0.5, y0 + 0.5);
  glVertex2d(x1 - 0.5, y1 - 0.5);
  glVertex2d(x0 + 0.5, y1 - 0.5);
  glEnd();
}

// The window row of a projection row.
double pixel_y(double y, int height) { return y * height / double(plot_height); }

void grid(const std::vector<Tick>& verticals, const std::vector<Tick>& levels, int width) {
  for (int minor : {1, 0}) {
    colour(minor ? minor_grey : grid_grey);
    glLineWidth(minor ? 1.0f : 2.0f);
    for (auto& t : verticals)
      if (t.minor == bool(minor)) line(t.at, margin, t.at, plot_top);
  }
  glLineWidth(2.0);
  colour(grid_grey);
  for (auto& t : levels) line(margin, t.at, width - margin, t.at);
}

void data(const Plot& p, int width, int height) {
  // A zoomed line stops at the plot's edges, the width of a line past them.
  bool zoomed = !p.view.whole();
  if (zoomed) {
    glScissor(margin - 1, 0, width - margins + 2, 1 << 16);
    glEnable(GL_SCISSOR_TEST);
  }
  // The first frame last, on top.
  for (int j = int(p.traces.size()) - 1; j >= 0; j--) {
    const Trace& t = p.traces[std::size_t(j)];
    View v = p.view_of(j);
    colour(trace_colour(j));
    for (auto& strip : data_strips(v, t.rows, t.levels, width)) {
      glBegin(strip.size() == 1 ? GL_POINTS : GL_LINE_STRIP);
      for (auto [x, y] : strip) glVertex2d(x, y);
      glEnd();
    }
    // +inf: a small triangle standing on the top line, off the line.
    project(width, height);
    double top = pixel_y(plot_top, height);
    for (double x : infinite_points(v, t.levels, width)) {
      glBegin(GL_TRIANGLES);
      glVertex2d(x - 4, top - 8);
      glVertex2d(x + 4, top - 8);
      glVertex2d(x, top);
      glEnd();
    }
    project(width, plot_height);
  }
  if (zoomed) glDisable(GL_SCISSOR_TEST);
}

// A square around the peak, a diamond around the marker.
void marks(const Plot& p, int width, int height) {
  project(width, height);
  colour(mark_red);
  glLineWidth(2.0);
  auto at = [&](Spot s) {
    const Trace& t = p.traces[std::size_t(s.trace)];
    return std::pair{point_x(p.view_of(s.trace), double(s.k), width), pixel_y(t.rows[std::size_t(s.k)], height)};
  };
  if (Spot s = p.peak()) {
    auto [x, y] = at(s);
    glBegin(GL_LINE_LOOP);
    glVertex2d(x - 5, y - 5);
    glVertex2d(x + 5, y - 5);
    glVertex2d(x + 5, y + 5);
    glVertex2d(x - 5, y + 5);
    glEnd();
  }
  if (p.marker) {
    auto [x, y] = at(p.marker);
    glBegin(GL_LINE_LOOP);
    glVertex2d(x, y - 7);
    glVertex2d(x + 7, y);
    glVertex2d(x, y + 7);
    glVertex2d(x - 7, y);
    glEnd();
  }
  project(width, plot_height);
}

// What the data, its marks and the legend cover: anything drawn so far
// that is neither white nor grid. Read in the renderer's own order of
// bytes, which it hands over fastest.
Mask covered(int width, int height) {
  std::vector<GLuint> px(std::size_t(width) * std::size_t(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  Mask m{width, height, std::vector<bool>(px.size())};
  for (std::size_t i = 0; i < px.size(); i++) {
    unsigned c = px[i] & 0xffffff;
    m.on[i] = c != 0xffffff && c != grid_grey && c != minor_grey;
  }
  return m;
}

void ground(const Box& b) {
  colour(0xffffff);
  glRecti(b.left, b.bottom, b.right, b.top);
}

// Several frames: a line of each one's colour and its name, in the corner
// of the plot where the data lies least.
Box legend(const Plot& p, const Typeface& f, const Mask& m, int width, int height) {
  std::size_t longest = 0;
  for (auto& t : p.traces) longest = std::max(longest, t.path.size() - std::min(t.path.size(), t.path.rfind('/') + 1));
  int row = f.height() + 1;
  int w = 30 + int(longest) * f.width + 6, h = int(p.traces.size()) * row + 6;
  int left = margin + 4, right = width - margin - 4 - w;
  int bottom = int(pixel_y(margin, height)) + 4, top = int(pixel_y(plot_top, height)) - 4 - h;
  Box best{};
  int least = INT_MAX;
  for (Box b : {Box{right, top, right + w, top + h}, Box{left, top, left + w, top + h},
                Box{right, bottom, right + w, bottom + h}, Box{left, bottom, left + w, bottom + h}})
    if (int c = m.count(b); c < least) best = b, least = c;
  return best;
}

void draw_legend(const Plot& p, const Typeface& f, const Box& b) {
  ground(b);
  colour(cursor_grey);
  glLineWidth(1.0);
  frame_box(b.left, b.bottom, b.right, b.top);
  glLineWidth(2.0);
  int row = f.height() + 1;
  for (int j = 0; j < int(p.traces.size()); j++) {
    const std::string& path = p.traces[std::size_t(j)].path;
    int base = b.top - 3 - (j + 1) * row + f.descent + 1;
    colour(trace_colour(j));
    line(b.left + 5, base + 4, b.left + 25, base + 4);
    draw_text(f, b.left + 30, base, path.substr(std::min(path.size(), path.rfind('/') + 1)));
  }
}

// The readout: a thin line at the pointer and a box of lines beside it.
void readout(const Plot& p, const Typeface& f, int x, int width, int height) {
  auto lines = pointer_box(p, x, width);
  if (lines.empty()) return;
  double bottom = pixel_y(margin, height), top = pixel_y(plot_top, height);
  colour(cursor_grey);
  glLineWidth(1.0);
  line(x + 0.5, bottom, x + 0.5, top);
  std::size_t longest = 0;
  for (auto& l : lines) longest = std::max(longest, glyph_count(l.text));
  int row = f.height() + 1;
  int w = int(longest) * f.width + 8, h = int(lines.size()) * row + 6;
  int left = x + 6 + w <= width - margin ? x + 6 : x - 5 - w;
  int y1 = int(top) - 2, y0 = y1 - h;
  ground({left, y0, left + w, y1});
  colour(cursor_grey);
  frame_box(left, y0, left + w, y1);
  glLineWidth(2.0);
  for (std::size_t i = 0; i < lines.size(); i++) {
    colour(lines[i].rgb);
    draw_text(f, left + 4, y1 - 3 - int(i + 1) * row + f.descent + 1, lines[i].text);
  }
}

// The key table in a box in the middle of the window.
void help(const Typeface& f, int width, int height) {
  auto table = key_table();
  int cols = 0, row = f.height() + 2;
  for (const char* s : table) cols = std::max(cols, int(std::strlen(s)));
  int w = cols * f.width + 16, h = int(table.size()) * row + 14;
  int x = std::max(0, (width - w) / 2), y = std::max(0, (height - h) / 2);
  colour(0xffffff);
  glRecti(x, y, x + w, y + h);
  colour(0);
  glBegin(GL_LINE_LOOP);
  glVertex2i(x + 1, y + 1);
  glVertex2i(x + w - 1, y + 1);
  glVertex2i(x + w - 1, y + h - 1);
  glVertex2i(x + 1, y + h - 1);
  glEnd();
  for (std::size_t i = 0; i < table.size(); i++) draw_text(f, x + 8, y + h - 7 - f.ascent - int(i) * row, table[i]);
}

}  // namespace

void draw(const Plot& p, const Typeface& f, int width, int height, Overlay o) {
  glPointSize(2.0);
  glLineWidth(2.0);
  glClear(GL_COLOR_BUFFER_BIT);
  // Across in window pixels, up in projection units.
  project(width, plot_height);
  // No point, no picture: nothing but white.
  if (p.n() > 0) {
    bool plain = p.plain();
    auto verticals = vertical_ticks(p.view, p.units(), width, plain);
    auto levels = level_ticks(p.range, p.units(), plain);
    grid(verticals, levels, width);
    data(p, width, height);
    marks(p, width, height);
    project(width, height);
    Mask m = covered(width, height);
    std::vector<Box> taken;
    if (p.traces.size() > 1) taken.push_back(legend(p, f, m, width, height));
    auto labels = place_labels(verticals, levels, width, height, {f.width, f.ascent, f.descent}, m, taken);
    for (auto& l : labels)
      if (l.ground) ground(ground_box(l, {f.width, f.ascent, f.descent}));
    colour(label_grey);
    for (auto& l : labels) draw_text(f, l.x, l.y, l.text);
    if (p.traces.size() > 1) draw_legend(p, f, taken[0]);
    if (o.pointer >= 0) readout(p, f, o.pointer, width, height);
  }
  project(width, height);
  if (o.help) help(f, width, height);
  project(width, plot_height);
}

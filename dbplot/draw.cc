#include "draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "scale.h"

namespace {

// One point per vertex, as many pixels apart as the view puts them; in the
// whole view one unit of the projection apart.
void points(View v, std::span<const float> screen) {
  int n = v.n;
  glBegin(GL_LINE_STRIP);
  if (v.whole()) {
    for (int k = 0; k < n; k++) {
      glColor3f(0, 0, 0);
      glVertex2i(k + 10, screen_int(screen[std::size_t(k)]) + 10);
    }
  } else {
    // One more point on each side carries the line to the plot's edges.
    long lo = std::max(0L, long(std::floor(v.first)) - 1);
    long hi = std::min(long(n) - 1, long(std::ceil(v.first + v.span)) + 1);
    for (long k = lo; k <= hi; k++) {
      glColor3f(0, 0, 0);
      glVertex2d(point_unit(v, double(k)), screen_int(screen[std::size_t(k)]) + 10);
    }
  }
  glEnd();
}

// Points denser than pixels: a strip through each column's extremes, laid
// out in window pixels across and projection units up.
void columns(View v, std::span<const float> screen, int width) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, width, 0, plot_height, -1, 1);
  glBegin(GL_LINE_STRIP);
  for (auto [x, y] : column_strip(v, screen, width)) {
    glColor3f(0, 0, 0);
    glVertex2i(x, y);
  }
  glEnd();
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace

void draw(View v, std::span<const float> screen, int width) {
  int n = v.n;
  glPointSize(2.0);
  glLineWidth(2.0);
  glClear(GL_COLOR_BUFFER_BIT);

  // A zoomed line stops at the plot's edges, the width of a line past them.
  bool zoomed = !v.whole();
  if (zoomed) {
    double left = point_x(v, v.first, width), right = point_x(v, v.first + v.span, width);
    glScissor(int(left) - 1, 0, int(std::ceil(right - left)) + 3, 1 << 16);
    glEnable(GL_SCISSOR_TEST);
  }
  if (n == 0 || pixels_per_point(v, width) >= 1) points(v, screen);
  else columns(v, screen, width);
  if (zoomed) glDisable(GL_SCISSOR_TEST);

  // The grid takes the colour the data line left: black, or with no
  // point at all the initial white. Its vertical lines divide the shown
  // range into eighths, whatever it is.
  for (int i = 0; i <= 8; i++) {
    // n·i in 64 bits: it passes the int range for the longest frames.
    int x = static_cast<int>(static_cast<double>(std::int64_t(n) * i) * 0.125 + 10.0);
    glBegin(GL_LINE_STRIP);
    glVertex2i(x, 10);
    glVertex2i(x, 266);
    glEnd();
  }
  for (int i = 0; i <= 4; i++) {
    int y = static_cast<int>(static_cast<double>(i * 256) * 0.25 + 10.0);
    glBegin(GL_LINE_STRIP);
    glVertex2i(10, y);
    glVertex2i(n + 10, y);
    glEnd();
  }
}

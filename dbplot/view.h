// Which points the plot shows and where they fall in a window of any size.
// The projection is always n + 20 units across, the plot from unit 10 to
// n + 10; the window's width in pixels may be anything.
#pragma once

#include <span>
#include <string>
#include <vector>

// The projection's height: 256 units of plot and a margin of 10 below and
// above, whatever the window's height.
inline constexpr int plot_height = 276;

struct View {
  int n = 0;           // points in the frame
  double first = 0;    // the shown range: points first to first + span
  double span = 0;
  bool whole() const { return first == 0 && span == n; }
};

// The whole frame: point k at unit k + 10.
View whole_view(int n);

// Shows span times `factor` points, keeping the point under window column
// x where it is, within the frame and no fewer than 16 points.
View zoom(View v, double factor, int x, int width);

// `from` moved right by dx window pixels, dragged with the pointer.
View pan(View from, int dx, int width);

// Window pixels per point.
double pixels_per_point(View v, int width);

// The projection's x of point k: k + 10 in the whole view.
double point_unit(View v, double k);

// The window x of point k.
double point_x(View v, double k, int width);

// The point at the left edge of window column x, or -1 for none: the
// first that the column shows.
long point_at(View v, int x, int width);

// The window's title while the pointer is over point k at `level` dB.
std::string readout(const std::string& title, long k, float level);

// The data line where points are denser than pixels: a line strip through
// each column's first row, its lowest and highest in the order they come,
// and its last, so every column shows the whole span of its points. Column
// c's vertices stand at x = c, as point k's do at x = k + 10 unreduced.
struct Vertex {
  int x, y;
};
std::vector<Vertex> column_strip(View v, std::span<const float> screen, int width);

// Which points the plot shows and where they fall in a window of any size.
// The projection is always n + 20 units across, the plot from unit 10 to
// n + 10; the window's width in pixels may be anything. The horizontal axis
// is the points' index, or its logarithm (the DC value left out).
#pragma once

#include <span>
#include <vector>

#include "geometry.h"

struct View {
  int n = 0;           // points in the frame
  bool log = false;    // a logarithmic axis
  double first = 0;    // the shown range in axis coordinates (k, or ln k):
  double span = 0;     // first to first + span
  bool whole() const;
  bool operator==(const View&) const = default;
};

// The whole frame: point k at unit k + 10, or on the logarithmic axis bin 1
// at unit 10 and the Nyquist position at n + 10. A frame of fewer than two
// points has no logarithmic axis.
View whole_view(int n, bool log = false);

// The same range on the other axis, as near as the axis allows.
View with_log(View v, bool log);

// Shows span times `factor`, keeping the axis coordinate at window column x
// (or, with `middle`, the middle of the shown range) where it is, within
// the frame and no fewer than 16 points.
View zoom(View v, double factor, int x, int width);
View zoom_middle(View v, double factor);

// `from` moved right by dx window pixels, dragged with the pointer; or by
// `eighths` of the shown range.
View pan(View from, int dx, int width);
View step(View v, double eighths);

// The first point the axis can show: 1 on the logarithmic one.
long first_point(View v);

// The projection's x of point k, and the window's.
double point_unit(View v, double k);
double point_x(View v, double k, int width);

// The point at axis coordinate a (fractional).
double point_of(View v, double a);

// The first point whose vertex lies right of window x, or n.
long point_after(View v, double x, int width);

// The points [lo, hi) whose vertices fall in window column c, that is at x
// in (c - 0.5, c + 0.5]. The drawing gathers each column's points into one
// run there; a line two pixels wide shows column c's run in columns c - 1
// and c, so column c shows the points of columns c and c + 1.
struct Points {
  long lo = 0, hi = 0;
  bool empty() const { return hi <= lo; }
};
Points column_points(View v, int c, int width);

// The points within the shown range.
Points shown_points(View v);

// The point the pointer at window column x reads: the strongest of the
// points the column shows, or where it shows none the nearest; -1 off the
// plot. NaN is the weakest level; the first of equals wins.
long point_at(View v, int x, int width, std::span<const float> levels);

// The strongest of `p` by the same rule, or -1 when `p` is empty.
long strongest(Points p, std::span<const float> levels);

// The data line: a line strip through each column's points. A column of one
// point has its vertex where the point falls; a column of several runs at
// its middle through its first row, its lowest and highest in the order they
// come, and its last. One more point either side carries a zoomed line to
// the plot's edges. x in window pixels, y in projection units.
struct Vertex {
  double x;
  int y;
};
std::vector<Vertex> data_strip(View v, std::span<const int> rows, int width);

// Which points the plot shows and where they fall in a window of any width.
// The horizontal axis is the points' index (or its logarithm, the DC value
// left out) on a reference axis of `across` points: the plot runs from
// window pixel 10 to width - 10 whatever the width. Several frames share
// the axis: point k of a frame stands where the axis has k times its `step`
// (2 for a frame of half the values when they share the frequency axis).
#pragma once

#include <span>
#include <vector>

#include "geometry.h"

struct View {
  int n = 0;           // points of the frame drawn
  int across = 0;      // points of the reference axis
  double step = 1;     // reference points per point of this frame
  bool log = false;    // a logarithmic axis
  double first = 0;    // the shown range in axis coordinates (k, or ln k,
  double span = 0;     // of the reference axis): first to first + span
  bool whole() const;
  bool operator==(const View&) const = default;
};

// The whole axis of `across` points: point k at pixel 10 + k·(width - 20) /
// across, or on the logarithmic axis point 1 at pixel 10 and the Nyquist
// position at width - 10. An axis of fewer than two points has no
// logarithmic form.
View whole_view(int across, bool log = false);

// The same range for a frame of n points standing `step` reference points
// apart.
View trace_view(View v, int n, double step);

// The same range on the other axis, as near as the axis allows.
View with_log(View v, bool log);

// Shows span times `factor`, keeping axis coordinate a at window x (or,
// with `middle`, the middle of the shown range) where it is, within the
// axis and no fewer than 16 points.
View zoom_about(View v, double factor, double a, double x, int width);
View zoom_middle(View v, double factor);

// `from` moved right by dx window pixels, dragged with the pointer; or by
// `eighths` of the shown range.
View pan(View from, int dx, int width);
View step(View v, double eighths);

// The shown range set to reference points lo to hi.
View show_range(View v, double lo, double hi);

// The first point the axis can show: 1 on the logarithmic one.
long first_point(View v);

// The axis coordinate of point k, and its window x.
double axis_of(View v, double k);
double point_x(View v, double k, int width);

// The point at axis coordinate a (fractional), and at window x.
double point_of(View v, double a);
double point_at_x(View v, double x, int width);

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
// plot or past the frame's end. NaN is the weakest level; the first of
// equals wins.
long point_at(View v, int x, int width, std::span<const float> levels);

// The strongest of `p` by the same rule, or -1 when `p` is empty.
long strongest(Points p, std::span<const float> levels);

// The data line: line strips through each column's points, broken where a
// point is NaN or +inf (those have no place on the line). A column of one
// point has its vertex where the point falls; a column of several runs at
// its middle through its first row, its lowest and highest in the order they
// come, and its last. One more point either side carries a zoomed line to
// the plot's edges. x in window pixels, y in projection units.
struct Vertex {
  double x;
  int y;
};
using Strip = std::vector<Vertex>;
std::vector<Strip> data_strips(View v, std::span<const int> rows, std::span<const float> levels, int width);

// The window x of each shown +inf point, one for each column that has any.
std::vector<double> infinite_points(View v, std::span<const float> levels, int width);

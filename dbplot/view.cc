/*
 * Maps the plot's horizontal axis between frame points, axis coordinates and window x. Views are
 * passed and returned by value. Every zoom, pan and range change ends in `clamped`, which keeps
 * the span between 16 points and the whole axis. `point_after` finds column boundaries exactly,
 * and `column_points`, `shown_points`, `point_at`, `data_strips` and `infinite_points` all build
 * on it, so readout and drawing agree.
 */
#include "view.h"

#include <algorithm>
#include <cmath>

namespace {

// The end of the axis: one step past the last point, where the Nyquist
// value would stand.
double axis_end(const View& v) { return v.log ? std::log(double(v.across)) : v.across; }

// The plot's width in pixels.
double pixels(int width) { return std::max(1, width - margins); }

// The narrowest range: 16 points, at the top end of a logarithmic axis.
double min_span(const View& v) {
  // With 16 or fewer points, the narrowest range is the whole axis, so zooming in changes nothing.
  if (v.across <= 16) return axis_end(v);
  // ln(across) − ln(across − 16): the last 16 points before the axis end.
  return v.log ? std::log(v.across / (v.across - 16.0)) : 16;
}

View clamped(View v, double first, double span) {
  double end = axis_end(v);
  v.span = std::clamp(span, min_span(v), end);
  // A full span forces first to 0, so `whole()` compares equal exactly after zooming back out.
  v.first = v.span == end ? 0 : std::clamp(first, 0.0, end - v.span);
  return v;
}

// Only NaN and +inf leave the line; -inf stays on it.
bool on_line(float level) { return !std::isnan(level) && level != INFINITY; }

}  // namespace

bool View::whole() const { return first == 0 && span == axis_end(*this); }

View whole_view(int across, bool log) {
  // The logarithmic axis needs two points: with one, ln(1) = 0 leaves no span.
  View v{across, across, 1, log && across >= 2, 0, 0};
  v.span = axis_end(v);
  return v;
}

View trace_view(View v, int n, double step) {
  v.n = n, v.step = step;
  return v;
}

View with_log(View v, bool log) {
  if (log == v.log || v.across < 2) return v;
  View w = whole_view(v.across, log);
  // Otherwise the shown reference points are carried over. For example, log first ln √32 becomes
  // linear first √32.
  if (v.whole()) return w;
  double lo = v.log ? std::exp(v.first) : v.first;
  double hi = v.log ? std::exp(v.first + v.span) : v.first + v.span;
  return show_range(w, lo, hi);
}

View show_range(View v, double lo, double hi) {
  if (v.across == 0) return v;
  // Points below 1 have no logarithm, so both ends are raised to 1 first.
  if (v.log) lo = std::max(lo, 1.0), hi = std::max(hi, 1.0);
  double a = v.log ? std::log(lo) : lo, b = v.log ? std::log(hi) : hi;
  return clamped(v, a, b - a);
}

View zoom_about(View v, double factor, double a, double x, int width) {
  if (v.across == 0) return v;
  double span = std::clamp(v.span * factor, min_span(v), axis_end(v));
  // Keeps a at window x. For example, on the whole 1024-point view at width 1044, x = 458 and a =
  // 448 give 448 − 448·512/1024 = 224.
  return clamped(v, a - (x - margin) * span / pixels(width), span);
}

View zoom_middle(View v, double factor) {
  if (v.across == 0) return v;
  double span = std::clamp(v.span * factor, min_span(v), axis_end(v));
  // For example, halving 0..1024 about its middle 512 gives first 256, span 512.
  return clamped(v, v.first + v.span / 2 - span / 2, span);
}

View pan(View from, int dx, int width) {
  if (from.across == 0) return from;
  // Dragging right (dx > 0) moves the range left. For example, first 224, span 512 and dx −200
  // give 224 + 200·512/1024 = 324.
  return clamped(from, from.first - dx * from.span / pixels(width), from.span);
}

View step(View v, double eighths) {
  if (v.across == 0) return v;
  // For example, first 224 with span 512 steps to 288 for one eighth.
  return clamped(v, v.first + eighths * v.span / 8, v.span);
}

long first_point(View v) { return v.log ? 1 : 0; }

double axis_of(View v, double k) { return v.log ? std::log(k * v.step) : k * v.step; }

double point_x(View v, double k, int width) {
  // A zero span (no axis) puts everything at the margin instead of dividing by zero.
  if (!(v.span > 0)) return margin;
  return margin + (axis_of(v, k) - v.first) * pixels(width) / v.span;
}

double point_of(View v, double a) { return (v.log ? std::exp(a) : a) / v.step; }

double point_at_x(View v, double x, int width) { return point_of(v, v.first + (x - margin) * v.span / pixels(width)); }

long point_after(View v, double x, int width) {
  long lo = first_point(v), n = v.n;
  if (n <= lo) return n;
  double guess = point_at_x(v, x, width);
  // A NaN guess starts from lo; the two loops below correct any rounding, so the result is exact.
  long k = std::isnan(guess) ? lo : long(std::clamp(std::floor(guess), double(lo), double(n)));
  // The guess is within a point or two; the positions decide.
  while (k > lo && point_x(v, double(k - 1), width) > x) k--;
  while (k < n && point_x(v, double(k), width) <= x) k++;
  return k;
}

Points column_points(View v, int c, int width) {
  return {point_after(v, c - 0.5, width), point_after(v, c + 0.5, width)};
}

Points shown_points(View v) {
  // In a window as many pixels across as the axis has points, with a
  // little room for rounding.
  int w = v.across + margins;
  // Here pixels equal across, and the tiny slack keeps the edge vertices in despite rounding.
  return {point_after(v, margin - 1e-6, w), point_after(v, w - margin + 1e-6, w)};
}

long strongest(Points p, std::span<const float> levels) {
  long best = -1;
  for (long k = p.lo; k < p.hi; k++)
    if (best < 0 || levels[std::size_t(k)] > levels[std::size_t(best)] ||
        (std::isnan(levels[std::size_t(best)]) && !std::isnan(levels[std::size_t(k)])))
      best = k;
  return best;
}

long point_at(View v, int x, int width, std::span<const float> levels) {
  if (v.n == 0 || x < margin || x >= width - margin) return -1;
  // Past the frame's end, where a shorter frame has nothing.
  if (point_at_x(v, x + 0.5, width) > v.n) return -1;
  // The runs the column shows: those of columns x and x + 1.
  Points p{point_after(v, x - 0.5, width), point_after(v, x + 1.5, width)};
  if (!p.empty()) return strongest(p, levels);
  // Between two vertices, the nearer to the column's middle.
  long right = point_after(v, x + 0.5, width), left = right - 1;
  if (left < first_point(v)) return right < v.n ? right : -1;
  if (right >= v.n) return left;
  double m = x + 0.5;
  // Ties go left. For example, at 16 pixels a point, x + 8 has its middle 8.5 from 500 and 7.5
  // from 501, so it reads 501.
  return m - point_x(v, double(left), width) <= point_x(v, double(right), width) - m ? left : right;
}

std::vector<Strip> data_strips(View v, std::span<const int> rows, std::span<const float> levels, int width) {
  std::vector<Strip> strips(1);
  // Skips a vertex equal to the last one.
  auto put = [&](double x, int y) {
    Strip& s = strips.back();
    if (s.empty() || s.back().x != x || s.back().y != y) s.push_back({x, y});
  };
  auto cut = [&] {
    // A new strip starts only after a non-empty one, so adjacent gaps make no empty strips.
    if (!strips.back().empty()) strips.emplace_back();
  };
  auto row = [&](long k) { return rows[std::size_t(k)]; };
  auto line = [&](long k) { return on_line(levels[std::size_t(k)]); };
  Points shown = shown_points(v);
  // Extends one point past each side so a zoomed line reaches the plot's edges.
  if (shown.lo > first_point(v)) shown.lo--;  // the neighbours outside
  if (shown.hi < v.n) shown.hi++;
  if (v.n == 0 || shown.empty()) return {};
  // ceil(x − 0.5) is the column c whose (c − 0.5, c + 0.5] holds x.
  int c = int(std::ceil(point_x(v, double(shown.lo), width) - 0.5));
  long k = shown.lo;
  while (k < shown.hi) {
    long end = std::min(point_after(v, c + 0.5, width), shown.hi);
    for (long j = k; j < end;) {
      if (!line(j)) {
        cut();
        j++;
        continue;
      }
      long e = j + 1;
      while (e < end && line(e)) e++;
      // Tests the column's point count, not the run's: only a lone point keeps its exact x.
      if (end - k == 1) {
        put(point_x(v, double(j), width), row(j));
      } else {
        // A column's first point, its extremes in their order, its last:
        // the strip then runs between columns from one point to the next.
        long low = j, high = j;
        for (long i = j + 1; i < e; i++) {
          if (row(i) < row(low)) low = i;
          if (row(i) > row(high)) high = i;
        }
        // Repeats collapse in `put`. For example, rows 10, 50, 266 give (c,10), (c,266).
        put(c, row(j));
        put(c, row(std::min(low, high)));
        put(c, row(std::max(low, high)));
        put(c, row(e - 1));
      }
      j = e;
    }
    k = end;
    // Moves to the next point's column, at least c + 1.
    c = k < shown.hi ? std::max(c + 1, int(std::ceil(point_x(v, double(k), width) - 0.5))) : c;
  }
  if (strips.back().empty()) strips.pop_back();
  return strips;
}

std::vector<double> infinite_points(View v, std::span<const float> levels, int width) {
  std::vector<double> xs;
  Points shown = shown_points(v);
  int last = -1;
  for (long k = shown.lo; k < shown.hi; k++) {
    if (levels[std::size_t(k)] != INFINITY) continue;
    double x = point_x(v, double(k), width);
    int c = int(std::ceil(x - 0.5));
    // Keeps one x per column, the first +inf point's.
    if (c != last) xs.push_back(x), last = c;
  }
  return xs;
}

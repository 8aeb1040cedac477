#include "view.h"

#include <algorithm>
#include <cmath>

namespace {

// The axis coordinate of point k, and the end of the axis: one step past
// the last point, where the Nyquist value would stand.
double axis(const View& v, double k) { return v.log ? std::log(k) : k; }
double axis_end(const View& v) { return v.log ? std::log(double(v.n)) : v.n; }

// Window pixels per projection unit.
double scale(const View& v, int width) { return width / (v.n + double(margins)); }

// The narrowest range: 16 points, at the top end of a logarithmic axis.
double min_span(const View& v) {
  if (v.n <= 16) return axis_end(v);
  return v.log ? std::log(v.n / (v.n - 16.0)) : 16;
}

View clamped(View v, double first, double span) {
  double end = axis_end(v);
  v.span = std::clamp(span, min_span(v), end);
  v.first = v.span == end ? 0 : std::clamp(first, 0.0, end - v.span);
  return v;
}

// Keeps axis coordinate a where it is while the span changes.
View zoom_at(View v, double factor, double a) {
  if (v.n == 0) return v;
  a = std::clamp(a, v.first, v.first + v.span);
  double span = std::clamp(v.span * factor, min_span(v), axis_end(v));
  return clamped(v, a - (a - v.first) * span / v.span, span);
}

}  // namespace

bool View::whole() const { return first == 0 && span == axis_end(*this); }

View whole_view(int n, bool log) {
  View v{n, log && n >= 2, 0, 0};
  v.span = axis_end(v);
  return v;
}

View with_log(View v, bool log) {
  if (log == v.log || v.n < 2) return v;
  if (v.whole()) return whole_view(v.n, log);
  double lo = point_of(v, v.first), hi = point_of(v, v.first + v.span);
  View w = whole_view(v.n, log);
  lo = std::max(lo, double(first_point(w)));
  return clamped(w, axis(w, lo), axis(w, hi) - axis(w, lo));
}

View zoom(View v, double factor, int x, int width) {
  double u = x / scale(v, width);
  return zoom_at(v, factor, v.first + (u - margin) * v.span / v.n);
}

View zoom_middle(View v, double factor) { return zoom_at(v, factor, v.first + v.span / 2); }

View pan(View from, int dx, int width) {
  if (from.n == 0) return from;
  return clamped(from, from.first - dx / scale(from, width) * from.span / from.n, from.span);
}

View step(View v, double eighths) {
  if (v.n == 0) return v;
  return clamped(v, v.first + eighths * v.span / 8, v.span);
}

long first_point(View v) { return v.log ? 1 : 0; }

double point_unit(View v, double k) { return margin + (axis(v, k) - v.first) * v.n / v.span; }

double point_x(View v, double k, int width) { return point_unit(v, k) * scale(v, width); }

double point_of(View v, double a) { return v.log ? std::exp(a) : a; }

long point_after(View v, double x, int width) {
  long lo = first_point(v), n = v.n;
  if (n <= lo) return n;
  double guess = point_of(v, v.first + (x / scale(v, width) - margin) * v.span / v.n);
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
  // The same positions in units, with a little room for rounding.
  return {point_after(v, margin - 1e-6, margins + v.n), point_after(v, v.n + margin + 1e-6, margins + v.n)};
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
  double u = x / scale(v, width);
  if (v.n == 0 || u < margin || u >= v.n + margin) return -1;
  // The runs the column shows: those of columns x and x + 1.
  Points p{point_after(v, x - 0.5, width), point_after(v, x + 1.5, width)};
  if (!p.empty()) return strongest(p, levels);
  // Between two vertices, the nearer to the column's middle.
  long right = point_after(v, x + 0.5, width), left = right - 1;
  if (left < first_point(v)) return right < v.n ? right : -1;
  if (right >= v.n) return left;
  double m = x + 0.5;
  return m - point_x(v, double(left), width) <= point_x(v, double(right), width) - m ? left : right;
}

std::vector<Vertex> data_strip(View v, std::span<const int> rows, int width) {
  std::vector<Vertex> strip;
  if (v.n == 0) return strip;
  auto put = [&](double x, int y) {
    if (strip.empty() || strip.back().x != x || strip.back().y != y) strip.push_back({x, y});
  };
  auto row = [&](long k) { return rows[std::size_t(k)]; };
  Points shown = shown_points(v);
  if (shown.lo > first_point(v)) shown.lo--;  // the neighbours outside
  if (shown.hi < v.n) shown.hi++;
  if (shown.empty()) return strip;
  int c = int(std::ceil(point_x(v, double(shown.lo), width) - 0.5));
  long k = shown.lo;
  while (k < shown.hi) {
    long end = std::min(point_after(v, c + 0.5, width), shown.hi);
    if (end - k == 1) {
      put(point_x(v, double(k), width), row(k));
    } else if (end > k) {
      // A column's first point, its extremes in their order, its last: the
      // strip then runs between columns from one point to the next.
      long low = k, high = k;
      for (long j = k + 1; j < end; j++) {
        if (row(j) < row(low)) low = j;
        if (row(j) > row(high)) high = j;
      }
      put(c, row(k));
      put(c, row(std::min(low, high)));
      put(c, row(std::max(low, high)));
      put(c, row(end - 1));
    }
    k = end;
    c = k < shown.hi ? std::max(c + 1, int(std::ceil(point_x(v, double(k), width) - 0.5))) : c;
  }
  return strip;
}

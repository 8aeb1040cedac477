#include "view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "scale.h"

namespace {

// Projection units per window pixel.
double units(View v, int width) { return (v.n + 20.0) / width; }

// The point coordinate at projection unit u.
double point_of(View v, double u) { return v.first + (u - 10) * v.span / v.n; }

View clamped(View v, double first, double span) {
  v.span = std::clamp(span, std::min(16.0, double(v.n)), double(v.n));
  v.first = v.span == v.n ? 0 : std::clamp(first, 0.0, v.n - v.span);
  return v;
}

}  // namespace

View whole_view(int n) { return {n, 0, double(n)}; }

View zoom(View v, double factor, int x, int width) {
  if (v.n == 0) return v;
  double p = std::clamp(point_of(v, x * units(v, width)), v.first, v.first + v.span);
  double span = std::clamp(v.span * factor, std::min(16.0, double(v.n)), double(v.n));
  return clamped(v, p - (p - v.first) * span / v.span, span);
}

View pan(View from, int dx, int width) {
  if (from.n == 0) return from;
  return clamped(from, from.first - dx / pixels_per_point(from, width), from.span);
}

double pixels_per_point(View v, int width) { return v.n / v.span / units(v, width); }

double point_unit(View v, double k) { return 10 + (k - v.first) * v.n / v.span; }

double point_x(View v, double k, int width) { return point_unit(v, k) / units(v, width); }

long point_at(View v, int x, int width) {
  double u = x * units(v, width);
  if (v.n == 0 || u < 10 || u >= v.n + 10) return -1;
  auto k = static_cast<long>(std::floor(point_of(v, u)));
  return k >= 0 && k < v.n ? k : -1;
}

std::string readout(const std::string& title, long k, float level) {
  char s[64];
  if (k == 0) std::snprintf(s, sizeof s, "  DC  %.1f dB", double(level));
  else std::snprintf(s, sizeof s, "  bin %ld  %.1f dB", k, double(level));
  return title + s;
}

std::vector<Vertex> column_strip(View v, std::span<const float> screen, int width) {
  std::vector<Vertex> strip;
  if (v.n == 0) return strip;
  auto put = [&](int x, int y) {
    if (strip.empty() || strip.back().x != x || strip.back().y != y) strip.push_back({x, y});
  };
  // A column's first point, its extremes in their order, its last point:
  // the strip then runs between columns from one point to the next.
  int col = 0, first = 0, last = 0, low = 0, high = 0;
  long low_at = 0, high_at = 0;
  auto flush = [&] {
    put(col, first);
    put(col, low_at < high_at ? low : high);
    put(col, low_at < high_at ? high : low);
    put(col, last);
  };
  long lo = std::max(0L, static_cast<long>(std::floor(v.first)));
  long hi = std::min(long(v.n) - 1, static_cast<long>(std::ceil(v.first + v.span)));
  for (long k = lo; k <= hi; k++) {
    int c = static_cast<int>(std::floor(point_x(v, double(k), width)));
    int y = screen_int(screen[std::size_t(k)]) + 10;
    if (k == lo || c != col) {
      if (k != lo) flush();
      col = c, first = low = high = y, low_at = high_at = k;
    } else if (y < low) {
      low = y, low_at = k;
    } else if (y > high) {
      high = y, high_at = k;
    }
    last = y;
  }
  if (hi >= lo) flush();
  return strip;
}

/*
 * Finds peaks among a frame's levels. Each comparison goes through height, which ranks missing and
 * non-finite points as -infinity, and through above, which orders points by level and then by
 * index. next_peak steps once along that order, and fit_peak refines a peak with a parabola.
 */
#include "peaks.h"

#include <cmath>

bool finite_level(float level) { return std::isfinite(level); }

long strongest_finite(Points p, std::span<const float> levels) {
  long best = -1;
  for (long k = p.lo; k < p.hi; k++)
    if (finite_level(levels[std::size_t(k)]) && (best < 0 || levels[std::size_t(k)] > levels[std::size_t(best)]))
      best = k;
  return best;
}

namespace {

// A level to compare by: what has no place on the line is lowest.
double height(std::span<const float> levels, long k) {
  if (k < 0 || std::size_t(k) >= levels.size() || !finite_level(levels[std::size_t(k)])) return -INFINITY;
  return levels[std::size_t(k)];
}

// Whether a (level, point) comes before b in the order from the highest.
bool above(std::span<const float> levels, long a, long b) {
  double la = height(levels, a), lb = height(levels, b);
  // On equal levels the left point counts as above, so no two points tie.
  return la > lb || (la == lb && a < b);
}

}  // namespace

bool local_peak(std::span<const float> levels, long k) {
  double l = height(levels, k);
  return l > -INFINITY && l > height(levels, k - 1) && l >= height(levels, k + 1);
}

long next_peak(Points p, std::span<const float> levels, long from, bool lower) {
  long best = -1;
  for (long k = p.lo; k < p.hi; k++) {
    if (k == from || !local_peak(levels, k)) continue;
    // Skips points that are not strictly past `from` in the order; `from` itself need not be a
    // peak.
    if (lower ? !above(levels, from, k) : !above(levels, k, from)) continue;
    if (best < 0 || (lower ? above(levels, k, best) : above(levels, best, k))) best = k;
  }
  return best;
}

Fit fit_peak(std::span<const float> levels, long k) {
  double a = height(levels, k - 1), b = height(levels, k), c = height(levels, k + 1);
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !(b > a && b > c)) return {};
  // This is the vertex offset of the parabola through (-1,a), (0,b), (1,c). With b above both
  // neighbours the denominator is negative and |d| is at most 0.5. E.g. a=-6, b=0, c=-2 gives d =
  // 0.5·(-4)/(-8) = 0.25 and level 0 - 0.25·(-4)·0.25 = 0.25.
  double d = 0.5 * (a - c) / (a - 2 * b + c);
  return {true, double(k) + d, b - 0.25 * (a - c) * d};
}

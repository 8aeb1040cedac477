#include "axis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "numbers.h"

namespace {

constexpr int glyph_width = 6;  // of the labels' font
constexpr int least_gap = 48;   // pixels between round lines, at least

// 1, 2 or 5 times a power of ten, the smallest not below x.
double round_step(double x) {
  double p = std::pow(10.0, std::floor(std::log10(x)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= x * (1 - 1e-9)) return m * p;
  return 10 * p;
}

// A value of the axis as a label: bins, or Hz or kHz with the unit.
struct Namer {
  double hz_per_bin;
  bool khz;
  int decimals;
  std::string operator()(double value) const {
    if (hz_per_bin <= 0 || value == 0) return number(value, decimals);
    if (khz) return number(value / 1000, decimals) + " kHz";
    return number(value, decimals) + " Hz";
  }
};

Namer namer(Units u, double step, double largest) {
  if (u.hz_per_bin <= 0) return {0, false, decimals_for(step)};
  bool khz = step >= 100 && largest >= 1000;
  return {u.hz_per_bin, khz, decimals_for(khz ? step / 1000 : step)};
}

// The shown range of the axis in its values (bins or Hz).
struct Span {
  double lo, hi;
};
Span shown(View v, Units u) {
  double unit = u.hz_per_bin > 0 ? u.hz_per_bin : 1;
  double lo = v.log ? std::exp(v.first) : v.first, hi = v.log ? std::exp(v.first + v.span) : v.first + v.span;
  return {lo * unit, hi * unit};
}

// Window x of an axis value.
double x_of(View v, Units u, double value, int width) {
  double unit = u.hz_per_bin > 0 ? u.hz_per_bin : 1;
  return point_x(v, value / unit, width);
}

bool inside(double x, int width) { return x >= margin - 1e-6 && x <= width - margin + 1e-6; }

// Lines every `step` from the first multiple in the range on.
std::vector<Tick> every(View v, Units u, int width, double step, bool minor) {
  Span s = shown(v, u);
  Namer name = namer(u, step, std::max(std::abs(s.lo), std::abs(s.hi)));
  std::vector<Tick> ticks;
  for (double i = std::ceil(s.lo / step - 1e-9); i * step <= s.hi * (1 + 1e-12) + 1e-9; i++) {
    double value = i * step, x = x_of(v, u, value, width);
    if (inside(x, width) && (!v.log || value > 0)) ticks.push_back({x, name(value), minor});
  }
  return ticks;
}

// The smallest round step whose lines stand far enough apart for their
// labels, where they stand closest.
double linear_step(View v, Units u, int width) {
  Span s = shown(v, u);
  double range = s.hi - s.lo;
  if (!(range > 0)) return 1;
  double least = u.hz_per_bin > 0 ? 0 : 1;  // no fraction of a bin
  for (double step = std::max(round_step(range / 1000), least);; step = round_step(step * 1.5)) {
    Namer name = namer(u, step, std::max(std::abs(s.lo), std::abs(s.hi)));
    double room = int(name(s.hi).size()) * glyph_width + 16;
    // Closest at the top on the logarithmic axis.
    double gap = v.log ? x_of(v, u, s.hi, width) - x_of(v, u, s.hi - step, width)
                       : step / range * std::max(1, width - margins);
    if (gap >= std::max<double>(least_gap, room) || step > range) return step;
  }
}

std::vector<Tick> decades(View v, Units u, int width) {
  Span s = shown(v, u);
  std::vector<Tick> ticks;
  int labelled = 0;
  if (s.hi / s.lo >= 10)
    for (int j = int(std::floor(std::log10(s.lo))); j <= int(std::ceil(std::log10(s.hi))); j++)
      for (int m : {1, 2, 5}) {
        double value = m * std::pow(10.0, j), x = x_of(v, u, value, width);
        if (!inside(x, width)) continue;
        Namer name = namer(u, m == 1 ? value : std::pow(10.0, j), value);
        ticks.push_back({x, name(value), m != 1});
        labelled += m == 1;
      }
  if (labelled >= 2) return ticks;
  // Within a decade, or little more: 1-2-5 steps, all labelled.
  return every(v, u, width, linear_step(v, u, width), false);
}

}  // namespace

std::vector<Tick> vertical_ticks(View v, Units u, int width, bool plain) {
  std::vector<Tick> ticks;
  if (v.across == 0) return ticks;
  if (v.log) return decades(v, u, width);
  if (!plain) return every(v, u, width, linear_step(v, u, width), false);
  double unit = u.hz_per_bin > 0 ? u.hz_per_bin : 1;
  int decimals = decimals_for(v.span / 8 * unit);
  for (int i = 0; i <= 8; i++) {
    // n·i in 64 bits: it passes the int range for the longest frames.
    double k = std::floor(static_cast<double>(std::int64_t(v.across) * i) * 0.125);
    ticks.push_back({point_x(v, k, width), number(k * unit, decimals)});
  }
  return ticks;
}

std::vector<Tick> level_ticks(Range r, Units u, bool plain) {
  std::vector<Tick> ticks;
  std::string unit = std::string(" ") + u.level;
  if (plain) {
    for (int i = 0; i <= 4; i++) {
      int y = static_cast<int>(static_cast<double>(i * plot_units) * 0.25 + margin);
      std::string text = number(r.top - r.depth + i * r.depth / 4, 0);
      ticks.push_back({double(y), i == 4 ? text + unit : text});
    }
    return ticks;
  }
  double step = r.depth <= 20 ? 5 : r.depth <= 60 ? 10 : 20;
  double bottom = r.top - r.depth;
  for (double l = std::ceil(bottom / step - 1e-9) * step; l <= r.top + 1e-9; l += step)
    ticks.push_back({double(screen_int(screen_value(float(l), r)) + margin), number(l, 0)});
  if (!ticks.empty()) ticks.back().text += unit;
  return ticks;
}

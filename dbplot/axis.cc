#include "axis.h"

#include <cmath>
#include <cstdint>

#include "numbers.h"

namespace {

std::vector<Tick> decades(View v, double hz_per_bin) {
  double unit = hz_per_bin > 0 ? hz_per_bin : 1;  // of a label, in bins
  Points shown = shown_points(v);
  double lo = point_of(v, v.first) * unit, hi = point_of(v, v.first + v.span) * unit;
  std::vector<Tick> ticks;
  for (int multiples : {0, 1}) {
    ticks.clear();
    for (int j = int(std::floor(std::log10(lo))); j <= int(std::ceil(std::log10(hi))); j++)
      for (int m = 1; m <= (multiples ? 9 : 1); m++) {
        double value = m * std::pow(10.0, j), k = value / unit;
        if (k < std::max(double(shown.lo), 1.0) - 1e-9 || point_unit(v, k) > v.n + margin + 1e-6) continue;
        if (point_unit(v, k) < margin - 1e-6) continue;
        ticks.push_back({point_unit(v, k), number(value, std::max(0, -j))});
      }
    if (ticks.size() >= 2) break;
  }
  return ticks;
}

}  // namespace

std::vector<Tick> vertical_ticks(View v, double hz_per_bin) {
  if (v.log) return decades(v, hz_per_bin);
  std::vector<Tick> ticks;
  double unit = hz_per_bin > 0 ? hz_per_bin : 1;
  int decimals = decimals_for(v.span / 8 * unit);
  for (int i = 0; i <= 8; i++) {
    // n·i in 64 bits: it passes the int range for the longest frames.
    int x = static_cast<int>(static_cast<double>(std::int64_t(v.n) * i) * 0.125 + margin);
    double k = v.n ? v.first + (x - margin) * v.span / v.n : 0;
    ticks.push_back({double(x), number(k * unit, decimals)});
  }
  return ticks;
}

std::vector<Tick> level_ticks(Range r) {
  std::vector<Tick> ticks;
  for (int i = 0; i <= 4; i++) {
    int y = static_cast<int>(static_cast<double>(i * plot_units) * 0.25 + margin);
    std::string text = number(r.top - r.depth + i * r.depth / 4, 0);
    ticks.push_back({double(y), i == 4 ? text + " dB" : text});
  }
  return ticks;
}

#include "plot.h"

#include <algorithm>
#include <cmath>

namespace {

// How far the levels shown may move either way.
constexpr double reach = 1000;

}  // namespace

void Plot::take(frame::Frame f) {
  frame = std::move(f);
  levels = ::levels(frame.values(), absolute);
  int n = int(levels.size());
  if (n != view.n) view = whole_view(n, view.log);
  rows = ::rows(levels, range);
}

void Plot::set_absolute(bool a) {
  absolute = a;
  levels = ::levels(frame.values(), absolute);
  set_range({absolute ? range.top : std::min(range.top, 0.0), range.depth});
}

void Plot::deepen(int steps) { set_range({range.top, std::clamp(range.depth + 20 * steps, 20.0, 140.0)}); }

void Plot::raise(int steps) {
  double top = std::clamp(range.top + steps * range.depth / 4, -reach, absolute ? reach : 0.0);
  set_range({top, range.depth});
}

void Plot::set_range(Range r) {
  range = r;
  rows = ::rows(levels, range);
}

long Plot::peak() const { return mark ? strongest(shown_points(view), levels) : -1; }

bool Plot::nothing_finite() const {
  return !levels.empty() && std::none_of(levels.begin(), levels.end(), [](float l) { return l == l && l != INFINITY; });
}

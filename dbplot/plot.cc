/*
 * Keeps the traces shown and the state about them. Each trace's levels and screen rows are derived
 * from its values, the mode and the range, and they are redone through relevel and set_range
 * whenever one of those changes. settle_axis sets each trace's step against a shared reference
 * axis and resets the view and marker when that axis changes. The other methods answer questions
 * about the current view: the points under a pixel, the strongest shown point, the point nearest
 * the pointer, and counts of infinite and NaN levels.
 */
#include "plot.h"

#include <algorithm>
#include <cmath>

#include "peaks.h"

namespace {

// How far the levels shown may move either way.
constexpr double reach = 1000;

// The reference axis of traces: without a rate the longest frame's points,
// each frame's bin k at k; with one, the frame of the finest bins, each
// bin at its frequency.
int reference(const std::vector<Trace>& t, double rate, std::vector<double>* steps) {
  std::size_t values = 0;
  int across = 0;
  for (auto& x : t) values = std::max(values, x.values.size()), across = std::max(across, x.n());
  // With a rate, the reference is the largest frame's bins, half its values; e.g. frames of 1024
  // and 256 values give 512 across and steps of 1 and 4.
  if (rate > 0) across = int(values / 2);
  steps->clear();
  for (auto& x : t) steps->push_back(rate > 0 && !x.values.empty() ? double(values) / double(x.values.size()) : 1.0);
  return across;
}

}  // namespace

View Plot::view_of(int j) const { return trace_view(view, traces[std::size_t(j)].n(), traces[std::size_t(j)].step); }

double Plot::hz_per_bin(int j) const {
  if (!(rate > 0)) return 0;
  if (j >= 0) {
    auto size = traces[std::size_t(j)].values.size();
    // A trace with no values has no frequency and gives 0, as when there is no rate.
    return size ? rate / double(size) : 0;
  }
  std::size_t values = 0;
  for (auto& t : traces) values = std::max(values, t.values.size());
  return values ? rate / double(values) : 0;
}

Units Plot::units() const { return {hz_per_bin(-1), mode == Mode::full_scale ? "dBFS" : "dB"}; }

bool Plot::plain() const {
  return traces.size() == 1 && !(rate > 0) && mode != Mode::full_scale && view.whole() && !view.log &&
         range == Range{};
}

void Plot::relevel(std::vector<Trace>& t, int j, std::vector<float>* values) const {
  std::vector<std::span<const float>> frames;
  // Trace j is levelled from the new values before they are stored, so that any failure in levels
  // or rows leaves t as it was.
  for (int i = 0; i < int(t.size()); i++) frames.push_back(i == j ? *values : t[std::size_t(i)].values);
  auto l = ::levels(frames, mode);
  std::vector<std::vector<int>> r;
  for (auto& x : l) r.push_back(::rows(x, range));
  // Nothing can fail from here on.
  if (j >= 0) t[std::size_t(j)].values = std::move(*values);
  for (std::size_t i = 0; i < t.size(); i++) t[i].levels = std::move(l[i]), t[i].rows = std::move(r[i]);
}

void Plot::take(std::vector<Trace> t) {
  relevel(t);
  traces = std::move(t);
  settle_axis();
}

void Plot::take(int j, std::vector<float> values) {
  relevel(traces, j, &values);
  settle_axis();
}

void Plot::settle_axis() {
  std::vector<double> steps;
  int across = reference(traces, rate, &steps);
  std::vector<int> n;
  for (std::size_t j = 0; j < traces.size(); j++) traces[j].step = steps[j], n.push_back(traces[j].n());
  // When the reference, the per-trace point counts and the steps all match, the view and marker
  // outlast a reload. Any change resets them to the whole axis, keeping the log setting.
  bool same = across == view.across && n == n_ && steps == steps_;
  n_ = std::move(n), steps_ = std::move(steps);
  if (!same) {
    view = whole_view(across, view.log);
    marker = {};
  }
}

void Plot::set_mode(Mode m) {
  mode = m;
  relevel(traces);
  // Normalised, nothing lies above 0 dB.
  set_range({mode != Mode::normalised ? range.top : std::min(range.top, 0.0), range.depth});
}

void Plot::deepen(int steps) { set_range({range.top, std::clamp(range.depth + 20 * steps, 20.0, 140.0)}); }

void Plot::raise(int steps) {
  // Moves by a quarter of the depth per step; e.g. depth 80 and two steps up move the top by 40
  // dB, capped at 0 when normalised.
  double top = std::clamp(range.top + steps * range.depth / 4, -reach, mode != Mode::normalised ? reach : 0.0);
  set_range({top, range.depth});
}

void Plot::set_range(Range r) {
  std::vector<std::vector<int>> rows;
  // All rows are computed before the range or any trace changes.
  for (auto& t : traces) rows.push_back(::rows(t.levels, r));
  range = r;
  for (std::size_t j = 0; j < traces.size(); j++) traces[j].rows = std::move(rows[j]);
}

void Plot::zoom_at(double factor, int x, int width) {
  auto ks = at(x, width);
  int best = -1;
  // Zooms about the axis place of the trace whose point under x draws highest; with no point under
  // x, it zooms about the axis value at that pixel.
  for (int j = 0; j < int(ks.size()); j++) {
    long k = ks[std::size_t(j)];
    if (k >= 0 && (best < 0 || traces[std::size_t(j)].rows[std::size_t(k)] >
                                    traces[std::size_t(best)].rows[std::size_t(ks[std::size_t(best)])]))
      best = j;
  }
  double a = best >= 0 ? axis_of(view_of(best), double(ks[std::size_t(best)]))
                       : view.first + (x - margin) * view.span / std::max(1, width - margins);
  view = zoom_about(view, factor, a, x, width);
}

Spot Plot::strongest() const {
  Spot best;
  for (int j = 0; j < int(traces.size()); j++) {
    auto& l = traces[std::size_t(j)].levels;
    long k = strongest_finite(shown_points(view_of(j)), l);
    // Only a strictly greater level replaces `best`, so the earlier trace wins on equal levels.
    if (k >= 0 && (!best || l[std::size_t(k)] > traces[std::size_t(best.trace)].levels[std::size_t(best.k)]))
      best = {j, k};
  }
  return best;
}

Spot Plot::peak() const { return mark ? strongest() : Spot{}; }

std::vector<long> Plot::at(int x, int width) const {
  std::vector<long> ks;
  for (int j = 0; j < int(traces.size()); j++) ks.push_back(point_at(view_of(j), x, width, traces[std::size_t(j)].levels));
  return ks;
}

Spot Plot::nearest(int x, int y, int width, int height) const {
  auto ks = at(x, width);
  Spot best;
  double least = INFINITY;
  for (int j = 0; j < int(ks.size()); j++) {
    long k = ks[std::size_t(j)];
    if (k < 0 || !finite_level(traces[std::size_t(j)].levels[std::size_t(k)])) continue;
    // Rows are in plot_height units and are scaled here to the window's height to compare with y.
    double d = std::abs(traces[std::size_t(j)].rows[std::size_t(k)] * height / double(plot_height) - y);
    if (d < least) least = d, best = {j, k};
  }
  return best;
}

bool Plot::nothing_finite() const {
  bool any = false;
  for (auto& t : traces) {
    // `any` stays false when every trace is empty, so an empty plot does not count as having
    // nothing finite.
    any = any || !t.levels.empty();
    for (float l : t.levels)
      if (l == l && l != INFINITY) return false;
  }
  return any;
}

long Plot::count_inf() const {
  long n = 0;
  for (auto& t : traces) n += std::count(t.levels.begin(), t.levels.end(), INFINITY);
  return n;
}

long Plot::count_nan() const {
  long n = 0;
  // l != l holds only for NaN.
  for (auto& t : traces) n += std::count_if(t.levels.begin(), t.levels.end(), [](float l) { return l != l; });
  return n;
}

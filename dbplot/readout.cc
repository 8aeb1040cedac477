/*
 * Turns a Plot into text: the title's names and notes, the readout of a window column in one line
 * or in coloured lines, and a saved picture's caption. The readouts start from Plot::at, which
 * gives each trace's point under the column, and take the place from the first trace that has one;
 * differences are measured from Plot::marker.
 */
#include "readout.h"

#include <cmath>

#include "numbers.h"
#include "peaks.h"

namespace {

// Black first, so that one frame is drawn as it always was; then colours
// far from each other, from the grid's greys and from the marks' red.
const unsigned palette[max_traces] = {0x000000, 0x1f5fd0, 0xe07000, 0x00902f,
                                      0xb0109a, 0x00959e, 0x8a5a00, 0x6a3dc0};

std::string last_name(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const Trace& trace(const Plot& p, int j) { return p.traces[std::size_t(j)]; }

// The marker's distance from trace j's point k: in Hz or bins, in dB.
std::string delta(const Plot& p, int j, long k) {
  Spot m = p.marker;
  if (!m || k < 0) return {};
  // With a rate, each index becomes Hz by its own trace's bin width, so traces of different
  // lengths compare by frequency: bin 20 at 100 Hz and a marker at bin 40 at 50 Hz are 0 Hz apart.
  double hz = p.hz_per_bin(j), mhz = p.hz_per_bin(m.trace);
  std::string s = "  \u0394 ";
  if (hz > 0) {
    s += hz_text(double(k) * hz - double(m.k) * mhz, std::min(hz, mhz));
  } else {
    // Without one, each index is scaled by its trace's step into reference bins before the rounded
    // difference, giving e.g. +1 bin or -3 bins.
    long d = long(std::lround(double(k) * trace(p, j).step - double(m.k) * trace(p, m.trace).step));
    s.append(d > 0 ? "+" : "").append(std::to_string(d)).append(std::abs(d) == 1 ? " bin" : " bins");
  }
  float a = trace(p, j).levels[std::size_t(k)], b = trace(p, m.trace).levels[std::size_t(m.k)];
  s += "  \u0394 ";
  std::string dl = level_text(float(double(a) - double(b)), "dB");
  // The plus sign goes only on a positive difference between finite levels whose text does not
  // start with 0, so a difference that prints as zero stays unsigned.
  if (finite_level(a) && finite_level(b) && double(a) - double(b) > 0 && dl[0] != '0') dl = "+" + dl;
  return s + dl;
}

}  // namespace

unsigned trace_colour(int j) { return palette[std::size_t(j) % max_traces]; }

std::string names(const Plot& p) {
  std::string s;
  for (auto& t : p.traces) s += (s.empty() ? "" : " + ") + t.path;
  return s;
}

std::string notes(const Plot& p) {
  std::string s;
  bool one = p.traces.size() == 1;
  for (auto& t : p.traces) {
    // With one trace the name is left out; with several, each note is prefixed by the file's last
    // name, and a file's note replaces its empty-frame note.
    std::string who = one ? "" : last_name(t.path) + ": ";
    if (!t.note.empty()) s += "  (" + who + t.note + ")";
    else if (t.n() == 0) s += "  (" + who + "empty frame)";
  }
  if (p.nothing_finite()) s += "  (no finite value)";
  long inf = p.count_inf(), nan = p.count_nan();
  if (inf || nan) {
    std::string c = inf ? std::to_string(inf) + " inf" : "";
    if (nan) c += (c.empty() ? "" : ", ") + std::to_string(nan) + " NaN";
    s += "  (" + c + ")";
  }
  return s;
}

std::string spot_text(const Plot& p, Spot s, bool fit) {
  if (!s) return {};
  const Trace& t = trace(p, s.trace);
  double hz = p.hz_per_bin(s.trace);
  std::string out = point_text(s.k, t.levels[std::size_t(s.k)], hz, p.units().level);
  // The fit refines the place around s.k from the trace's levels; when it fails or is not asked
  // for, only the point is given.
  Fit f = fit ? fit_peak(t.levels, s.k) : Fit{};
  if (!f.ok) return out;
  out += "  fit ";
  out += hz > 0 ? hz_text(f.k * hz, hz) : "bin " + number(f.k, 2);
  return out + "  " + level_text(float(f.level), p.units().level);
}

std::string pointer_text(const Plot& p, int x, int width) {
  auto ks = p.at(x, width);
  int first = -1;
  for (int j = 0; j < int(ks.size()); j++)
    if (ks[std::size_t(j)] >= 0 && first < 0) first = j;
  if (first < 0) return {};
  const char* unit = p.units().level;
  long k = ks[std::size_t(first)];
  if (p.traces.size() == 1) return point_text(k, trace(p, 0).levels[std::size_t(k)], p.hz_per_bin(0), unit) + delta(p, 0, k);
  std::string s = point_text(k, 0, p.hz_per_bin(first), unit);
  // point_text is given a level of 0 and cut at its last double space, leaving only the place.
  s.erase(s.rfind("  "));  // the place alone
  for (int j = 0; j < int(ks.size()); j++)
    s += "  " + (ks[std::size_t(j)] < 0 ? std::string("-") : level_text(trace(p, j).levels[std::size_t(ks[std::size_t(j)])], unit));
  // The marker's trace's own point at x is used; delta returns nothing when that trace has no
  // point there.
  if (p.marker) s += delta(p, p.marker.trace, ks[std::size_t(p.marker.trace)]);
  return s;
}

std::vector<Line> pointer_box(const Plot& p, int x, int width) {
  std::vector<Line> lines;
  auto ks = p.at(x, width);
  const char* unit = p.units().level;
  int first = -1;
  for (int j = 0; j < int(ks.size()); j++)
    if (ks[std::size_t(j)] >= 0 && first < 0) first = j;
  if (first < 0) return lines;
  long k0 = ks[std::size_t(first)];
  std::string place = point_text(k0, 0, p.hz_per_bin(first), unit);
  place.erase(place.rfind("  "));
  lines.push_back({place.substr(2), 0});
  for (int j = 0; j < int(ks.size()); j++) {
    long k = ks[std::size_t(j)];
    if (k < 0) continue;
    std::string s = level_text(trace(p, j).levels[std::size_t(k)], unit);
    // The bin is added when it differs from the place's, or when the steps differ, since then the
    // same index is another place.
    if (k != k0 || trace(p, j).step != trace(p, first).step) s += "  bin " + std::to_string(k);
    lines.push_back({s, trace_colour(j)});
  }
  // Checked first, since delta would be empty and substr(2) on an empty string throws
  // std::out_of_range.
  if (p.marker && ks[std::size_t(p.marker.trace)] >= 0) {
    std::string d = delta(p, p.marker.trace, ks[std::size_t(p.marker.trace)]);
    lines.push_back({d.substr(2), 0});
  }
  return lines;
}

std::vector<Line> caption(const Plot& p, int x, int width) {
  std::vector<Line> lines;
  for (int j = 0; j < int(p.traces.size()); j++) lines.push_back({trace(p, j).path, trace_colour(j)});
  std::string s = p.rate > 0 ? "rate " + number(p.rate, decimals_for(p.rate - std::floor(p.rate))) + " Hz" : "no rate";
  s += p.mode == Mode::normalised ? "  normalised" : p.mode == Mode::absolute ? "  absolute" : "  full scale";
  s += "  " + number(p.range.top, 0) + " " + p.units().level + " at the top, " + number(p.range.depth, 0) + " dB shown";
  Points shown = shown_points(p.view);
  if (!shown.empty()) {
    // hz_per_bin(-1) is the reference axis's; shown.hi is one past the last point shown.
    double hz = p.hz_per_bin(-1);
    s += hz > 0 ? "  " + hz_text(double(shown.lo) * hz, hz) + " to " + hz_text(double(shown.hi - 1) * hz, hz)
                : "  bins " + std::to_string(shown.lo) + " to " + std::to_string(shown.hi - 1);
  }
  s += p.view.log ? "  logarithmic axis" : "  linear axis";
  lines.push_back({s, 0});
  std::string n = notes(p);
  if (!n.empty()) lines.push_back({n.substr(2), 0});
  // peak() gives none unless mark is set, so this line appears only then.
  if (Spot s = p.peak()) lines.push_back({"peak" + spot_text(p, s, true), 0});
  if (p.marker) lines.push_back({"marker" + spot_text(p, p.marker, true), 0});
  if (x >= 0) {
    std::string r = pointer_text(p, x, width);
    if (!r.empty()) lines.push_back({"pointer" + r, 0});
  }
  return lines;
}

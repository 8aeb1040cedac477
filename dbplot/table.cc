/*
 * Builds a CSV text of the plot's shown range, one row per reference-axis point. The Hz column
 * appears only when `hz_per_bin(-1)` is positive. Each trace's cell holds its level at the nearest
 * own point, or stays empty past that trace's end.
 */
#include "table.h"

#include <charconv>
#include <cmath>

namespace {

template <class T>
std::string shortest(T v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char s[64];
  // Without a format argument, `to_chars` writes the shortest text that reads back as the same
  // `T`, so float levels print as floats: -3.0103, not its double expansion.
  auto r = std::to_chars(s, s + sizeof s, v);
  return std::string(s, r.ptr);
}

std::string field(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

std::string csv_table(const Plot& p) {
  std::string out = "bin";
  double hz = p.hz_per_bin(-1);
  if (hz > 0) out += ",Hz";
  for (auto& t : p.traces) out.append(",").append(field(t.path));
  out += "\n";
  Points shown = shown_points(p.view);
  for (long k = shown.lo; k < shown.hi; k++) {
    out += std::to_string(k);
    if (hz > 0) out.append(",").append(shortest(double(k) * hz));
    for (auto& t : p.traces) {
      // Rounds reference point k to the trace's nearest point. For example, step 2 and k = 3 give
      // at = 1.5, then j = 2; k = 1 gives at = 0.5, then j = 1.
      double at = double(k) / t.step;
      long j = long(std::floor(at + 0.5));
      out += ",";
      // Once at reaches n, the cell is left empty, so a shorter frame ends at its last point.
      if (j < t.n() && at < t.n()) out += shortest(t.levels[std::size_t(j)]);
    }
    out += "\n";
  }
  return out;
}

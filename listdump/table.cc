// Powers and levels in double precision. A lone last value of an odd-length
// frame is a bin whose imaginary part is 0, as every tool takes it; the
// Nyquist value then follows it.
#include "table.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace listdump {

std::optional<double> rate(std::string_view word) {
  std::string w(word);
  char* end = nullptr;
  double r = std::strtod(w.c_str(), &end);
  if (w.empty() || *end != '\0' || !std::isfinite(r) || !(r > 0)) return std::nullopt;
  return r;
}

void table(std::span<const float> v, double rate, const std::function<void(std::string_view)>& put) {
  const std::size_t n = v.size();
  std::string out = rate > 0 ? "bin\tHz\tdB\n" : "bin\tdB\n";
  auto line = [&](std::size_t bin, double power) {
    char s[96];
    int len = rate > 0 ? std::snprintf(s, sizeof s, "%zu\t%.2f\t", bin, double(bin) * rate / double(n))
                       : std::snprintf(s, sizeof s, "%zu\t", bin);
    out.append(s, std::size_t(len));
    double level = 10 * std::log10(power);
    if (std::fabs(level) < 0.005) level = 0;  // never "-0.00"
    len = std::isnan(level) ? std::snprintf(s, sizeof s, "nan\n") : std::snprintf(s, sizeof s, "%.2f\n", level);
    out.append(s, std::size_t(len));
    if (out.size() >= 1 << 20) {
      put(out);
      out.clear();
    }
  };
  auto square = [](float x) { return double(x) * double(x); };
  if (n > 0) line(0, square(v[0]));
  std::size_t bin = 1;
  for (std::size_t k = 2; k < n; k += 2, bin++) line(bin, square(v[k]) + (k + 1 < n ? square(v[k + 1]) : 0.0));
  if (n > 1) line(bin, square(v[1]));
  put(out);
}

}  // namespace listdump

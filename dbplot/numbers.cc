/*
 * Formats the numbers the title and axes show; each goes through number, which prints with
 * snprintf and drops the sign of what rounds to zero.
 */
#include "numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string number(double v, int decimals) {
  if (std::isnan(v)) return "NaN";
  char s[64];
  std::snprintf(s, sizeof s, "%.*f", decimals, v);
  std::string out = s;
  // What rounds to zero prints as zero.
  if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

int decimals_for(double step) {
  if (!(step > 0) || !std::isfinite(step)) return 0;
  // E.g. step 0.25: -log10 is 0.60, which rounds up to 1 decimal. Step 0.1 gives exactly 1, and
  // the 1e-9 keeps rounding error from making it 2. Steps of 1 or more give 0.
  return std::max(0, int(std::ceil(-std::log10(step) - 1e-9)));
}

std::string level_text(float level, const char* unit) {
  if (std::isnan(level)) return "NaN";
  return (std::isinf(level) ? std::string(level > 0 ? "inf" : "-inf") : number(level, 1)) + " " + unit;
}

// One decimal more than tells neighbouring bins apart.
std::string hz_text(double hz, double hz_per_bin) { return number(hz, decimals_for(hz_per_bin) + 1) + " Hz"; }

std::string point_text(long k, float level, double hz_per_bin, const char* unit) {
  std::string s = k == 0 ? "  DC" : "  bin " + std::to_string(k);
  if (k != 0 && hz_per_bin > 0) s += "  " + hz_text(double(k) * hz_per_bin, hz_per_bin);
  return s + "  " + level_text(level, unit);
}

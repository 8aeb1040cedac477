#include "scale.h"

namespace {

// The power of point k, in single precision as the picture takes it.
float power(std::span<const float> f, std::size_t k) {
  if (k == 0) return f[0] * f[0];
  float im2 = f[2 * k + 1] * f[2 * k + 1];
  float re2 = f[2 * k] * f[2 * k];
  return im2 + re2;
}

// The same in double precision, where no float's square overflows or
// underflows.
double wide_power(std::span<const float> f, std::size_t k) {
  if (k == 0) return double(f[0]) * f[0];
  return double(f[2 * k + 1]) * f[2 * k + 1] + double(f[2 * k]) * f[2 * k];
}

float db(double ratio) { return static_cast<float>(10.0 * std::log(ratio) / std::log(10.0)); }

}  // namespace

std::vector<float> levels(std::span<const float> frame, bool absolute) {
  std::size_t n = frame.size() / 2;
  std::vector<float> out(n);
  if (n == 0) return out;

  // The maximum; NaN never wins.
  float maximum = power(frame, 0);
  for (std::size_t k = 1; k < n; k++) {
    float p = power(frame, k);
    if (maximum < p || std::isnan(maximum)) maximum = p;
  }
  float scale = absolute ? static_cast<float>(n) / 1.024e9f
                         : static_cast<float>(1.0 / static_cast<double>(maximum));

  if (absolute || (std::isfinite(scale) && scale != 0)) {
    for (std::size_t k = 0; k < n; k++) {
      float v = power(frame, k) * scale;
      if (std::isinf(v) && std::isfinite(wide_power(frame, k))) out[k] = db(wide_power(frame, k) * scale);
      else out[k] = db(static_cast<double>(v));
    }
    return out;
  }

  // Against the strongest finite power in double precision; with none that
  // is above zero, a zero power is -inf dB and an infinite one +inf.
  double wide_maximum = 0;
  for (std::size_t k = 0; k < n; k++)
    if (double p = wide_power(frame, k); std::isfinite(p) && wide_maximum < p) wide_maximum = p;
  for (std::size_t k = 0; k < n; k++) {
    double p = wide_power(frame, k);
    out[k] = wide_maximum > 0 ? db(p / wide_maximum) : std::isnan(p) ? NAN : p == 0 ? -INFINITY : INFINITY;
  }
  return out;
}

float screen_value(float level, Range r) {
  if (level == INFINITY) return plot_units;
  double d = level, bottom = r.top - r.depth;
  if (d < bottom) d = bottom;
  return static_cast<float>(((d - r.top) / r.depth + 1.0) * 256.0);
}

std::vector<int> rows(std::span<const float> levels, Range r) {
  std::vector<int> out(levels.size());
  for (std::size_t k = 0; k < levels.size(); k++) out[k] = screen_int(screen_value(levels[k], r)) + margin;
  return out;
}

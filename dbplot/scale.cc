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

// dB / 60 + 1, times 256, in double precision, after the -60 dB floor.
float screen_value(double db) {
  if (db < -60) db = -60;
  return static_cast<float>((db / 60.0 + 1.0) * 256.0);
}

}  // namespace

int screen_values(std::span<float> frame, bool absolute, std::vector<float>* levels) {
  int n = static_cast<int>(frame.size() / 2);
  if (levels) levels->assign(std::size_t(n), 0);
  if (frame.empty()) return 0;
  if (n == 0) {
    frame[0] = power(frame, 0);
    return 0;
  }

  // The maximum, read before any element is written; NaN never wins.
  float maximum = power(frame, 0);
  for (std::size_t k = 1; k < std::size_t(n); k++) {
    float p = power(frame, k);
    if (maximum < p || std::isnan(maximum)) maximum = p;
  }
  float scale = absolute ? static_cast<float>(n) / 1.024e9f
                         : static_cast<float>(1.0 / static_cast<double>(maximum));

  double wide_maximum = 0;
  if (!absolute && !(std::isfinite(scale) && scale != 0))
    for (std::size_t k = 0; k < std::size_t(n); k++) {
      double p = wide_power(frame, k);
      if (wide_maximum < p) wide_maximum = p;
    }

  // Point k is written only after elements 2k and 2k + 1, which lie at or
  // past it, have been read: the conversion in place reads values as loaded.
  if (std::isfinite(wide_maximum) && wide_maximum > 0) {
    for (std::size_t k = 0; k < std::size_t(n); k++) {
      double db = 10.0 * std::log(wide_power(frame, k) / wide_maximum) / std::log(10.0);
      if (levels) (*levels)[k] = static_cast<float>(db);
      frame[k] = screen_value(db);
    }
    return n;
  }
  for (std::size_t k = 0; k < std::size_t(n); k++) {
    float v = power(frame, k) * scale;
    float db = static_cast<float>(10.0 * std::log(static_cast<double>(v)) / std::log(10.0));
    if (levels) (*levels)[k] = db;
    frame[k] = screen_value(db);
  }
  return n;
}

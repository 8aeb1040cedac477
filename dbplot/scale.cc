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

// Each power times `scale`, in single precision unless that overflows.
void scaled(std::span<const float> frame, float scale, std::vector<float>& out) {
  for (std::size_t k = 0; k < out.size(); k++) {
    float v = power(frame, k) * scale;
    if (std::isinf(v) && std::isfinite(wide_power(frame, k))) out[k] = db(wide_power(frame, k) * scale);
    else out[k] = db(static_cast<double>(v));
  }
}

}  // namespace

std::vector<std::vector<float>> levels(std::span<const std::span<const float>> frames, Mode m) {
  std::vector<std::vector<float>> out;
  for (auto f : frames) out.emplace_back(f.size() / 2);
  if (m != Mode::normalised) {
    for (std::size_t j = 0; j < frames.size(); j++) {
      float n = static_cast<float>(out[j].size());
      scaled(frames[j], m == Mode::absolute ? n / 1.024e9f : 1.0f, out[j]);
    }
    return out;
  }

  // The maximum of them all; NaN never wins.
  bool any = false;
  float maximum = 0;
  for (std::size_t j = 0; j < frames.size(); j++)
    for (std::size_t k = 0; k < out[j].size(); k++) {
      float p = power(frames[j], k);
      if (!any || maximum < p || std::isnan(maximum)) maximum = p;
      any = true;
    }
  if (!any) return out;
  float scale = static_cast<float>(1.0 / static_cast<double>(maximum));
  if (std::isfinite(scale) && scale != 0) {
    for (std::size_t j = 0; j < frames.size(); j++) scaled(frames[j], scale, out[j]);
    return out;
  }

  // Against the strongest finite power in double precision; with none that
  // is above zero, a zero power is -inf dB and an infinite one +inf.
  double wide_maximum = 0;
  for (std::size_t j = 0; j < frames.size(); j++)
    for (std::size_t k = 0; k < out[j].size(); k++)
      if (double p = wide_power(frames[j], k); std::isfinite(p) && wide_maximum < p) wide_maximum = p;
  for (std::size_t j = 0; j < frames.size(); j++)
    for (std::size_t k = 0; k < out[j].size(); k++) {
      double p = wide_power(frames[j], k);
      out[j][k] = wide_maximum > 0 ? db(p / wide_maximum) : std::isnan(p) ? NAN : p == 0 ? -INFINITY : INFINITY;
    }
  return out;
}

std::vector<float> levels(std::span<const float> frame, Mode m) {
  std::span<const float> one[] = {frame};
  return std::move(levels(one, m)[0]);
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

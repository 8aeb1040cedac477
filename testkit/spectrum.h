// A reference for frames made from samples: the window and the plain
// discrete Fourier transform in long double, packed as frames are, and the
// exactness a frame's values are held to.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace testkit {

// The periodic window by name, from its cosines' weights, in long double.
inline std::vector<long double> reference_window(std::string_view name, std::size_t n) {
  std::vector<long double> a;
  if (name == "rect") a = {1};
  if (name == "hann") a = {0.5L, 0.5L};
  if (name == "hamming") a = {0.54L, 0.46L};
  if (name == "blackman") a = {0.42L, 0.5L, 0.08L};
  if (name == "blackman-harris") a = {0.35875L, 0.48829L, 0.14128L, 0.01168L};
  if (name == "flattop") a = {0.21557895L, 0.41663158L, 0.277263158L, 0.083578947L, 0.006947368L};
  const long double pi = 3.141592653589793238462643383279502884L;
  std::vector<long double> w(n);
  for (std::size_t i = 0; i < n; i++)
    for (std::size_t j = 0; j < a.size(); j++) w[i] += (j % 2 ? -1 : 1) * a[j] * std::cos(2 * pi * (long double)(j * i % n) / n);
  return w;
}

// The frame of a block of n samples (n even), weighed by `w`: DC, Nyquist,
// then re, im of bins 1 to n/2 - 1, by the plain sum; with `amplitude`
// scaled by 1/sum(w) (DC, Nyquist) and 2/sum(w) (bins).
inline std::vector<long double> reference_frame(std::span<const double> x, const std::vector<long double>& w,
                                                bool amplitude) {
  const std::size_t n = x.size();
  const long double pi = 3.141592653589793238462643383279502884L;
  std::vector<long double> c(n), s(n), y(n), f(n);
  long double sum = 0;
  for (std::size_t m = 0; m < n; m++) {
    c[m] = std::cos(2 * pi * m / n);
    s[m] = std::sin(2 * pi * m / n);
    y[m] = x[m] * w[m];
    sum += w[m];
  }
  long double edge = amplitude ? 1 / sum : 1, bin = amplitude ? 2 / sum : 1;
  for (std::size_t k = 0; k <= n / 2; k++) {
    long double re = 0, im = 0;
    for (std::size_t j = 0; j < n; j++) {
      std::size_t m = j * k % n;
      re += y[j] * c[m];
      im -= y[j] * s[m];
    }
    if (k == 0) f[0] = re * edge;
    else if (k == n / 2) f[1] = re * edge;
    else f[2 * k] = re * bin, f[2 * k + 1] = im * bin;
  }
  return f;
}

// Whether a frame's value meets the goal: within one single-precision unit
// in the last place of the reference rounded to single, or within 1e-12 of
// the frame's largest value.
inline bool close_enough(float got, long double want, long double largest) {
  float w = float(want);
  float ulp = std::nextafter(std::fabs(w), INFINITY) - std::fabs(w);
  return std::fabs(double(got) - double(w)) <= ulp || std::fabs((long double)got - want) <= 1e-12L * largest;
}

inline long double largest(const std::vector<long double>& f) {
  long double m = 0;
  for (long double v : f) m = std::max(m, std::fabs(v));
  return m;
}

}  // namespace testkit

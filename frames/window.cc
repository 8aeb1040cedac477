// w[i] = a0 - a1 cos(2 pi i / n) + a2 cos(4 pi i / n) - ..., for i = 0 to
// n - 1: the periodic form, whose n + 1-th weight would equal the first.
#include "window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace frames {

namespace {

struct Form {
  std::string_view name;
  Window window;
  std::array<double, 5> a;  // the cosines' weights
};

constexpr Form forms[] = {
    {"rect", Window::rect, {1}},
    {"hann", Window::hann, {0.5, 0.5}},
    {"hamming", Window::hamming, {0.54, 0.46}},
    {"blackman", Window::blackman, {0.42, 0.5, 0.08}},
    {"blackman-harris", Window::blackman_harris, {0.35875, 0.48829, 0.14128, 0.01168}},
    {"flattop", Window::flattop, {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368}},
};

}  // namespace

const char* const window_names = "rect, hann, hamming, blackman, blackman-harris or flattop";

std::optional<Window> window_named(std::string_view name) {
  for (const Form& f : forms)
    if (f.name == name) return f.window;
  return std::nullopt;
}

std::vector<double> window(Window w, std::size_t n) {
  const Form* form = forms;
  while (form->window != w) form++;
  std::vector<double> weights(n);
  for (std::size_t i = 0; i < n; i++) {
    double sum = 0, sign = 1;
    for (std::size_t j = 0; j < form->a.size(); j++, sign = -sign) {
      // Whole turns taken off in integers, and the cosine's symmetry used,
      // so that the angle stays small and exact however long the window,
      // and weight i equals weight n - i.
      std::size_t m = j * i % n;
      double turn = double(std::min(m, n - m)) / double(n);
      sum += sign * form->a[j] * std::cos(2 * std::numbers::pi * turn);
    }
    weights[i] = sum;
  }
  return weights;
}

}  // namespace frames

// synth: example frames for the demo. Each block is a Hann-windowed tone
// with a few harmonics and some noise, transformed by a real FFT and packed
// as the suite's frames are: DC, Nyquist, then bins 1 .. N/2 - 1.
//
//   synth outdir [blocks]    writes outdir/block1.fft ...
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fail.h"
#include "frame.h"
#include "write_frame.h"

using namespace frame;

namespace {

constexpr int n = 2048;  // samples per block: frames of 2048 values
constexpr double rate = 44100.0;
const double pi = std::acos(-1.0);

// In-place radix-2 FFT.
void fft(std::vector<std::complex<double>>& x) {
  std::size_t m = x.size();
  for (std::size_t i = 1, j = 0; i < m; i++) {
    std::size_t bit = m >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (std::size_t len = 2; len <= m; len <<= 1) {
    std::complex<double> w = std::polar(1.0, -2 * pi / double(len));
    for (std::size_t i = 0; i < m; i += len) {
      std::complex<double> t = 1;
      for (std::size_t j = 0; j < len / 2; j++, t *= w) {
        auto u = x[i + j], v = x[i + j + len / 2] * t;
        x[i + j] = u + v;
        x[i + j + len / 2] = u - v;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) fail("usage: synth outdir [blocks]\n");
  int blocks = argc == 3 ? std::atoi(argv[2]) : 3;
  std::mt19937 rng(1);
  std::normal_distribution<double> noise(0.0, 0.03);
  const double f0 = 330.0;
  for (int b = 0; b < blocks; b++) {
    std::vector<std::complex<double>> x(n);
    for (int i = 0; i < n; i++) {
      double t = (b * n + i) / rate, s = 0;
      for (int h = 1; h <= 12; h++) s += std::sin(2 * pi * f0 * h * t + h) / h;
      double hann = 0.5 - 0.5 * std::cos(2 * pi * i / n);
      x[std::size_t(i)] = (s + noise(rng)) * hann;
    }
    fft(x);
    Frame f(n);
    f[0] = float(x[0].real());
    f[1] = float(x[n / 2].real());
    for (int k = 1; k < n / 2; k++) {
      f[2 * std::size_t(k)] = float(x[std::size_t(k)].real());
      f[2 * std::size_t(k) + 1] = float(x[std::size_t(k)].imag());
    }
    std::string path = std::string(argv[1]) + "/block" + std::to_string(b + 1) + ".fft";
    if (!write_frame(std::move(f), path.c_str())) fail("Can't write output file %s\n", path.c_str());
  }
  return 0;
}

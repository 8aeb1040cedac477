// A block's frame: weighed by its window, through FFTW's real-to-complex
// transform in double precision (planned once, by estimate, so that every
// run gives the same bits), scaled and packed as frames are: DC, Nyquist,
// then re, im of bins 1 to n/2 - 1, each value rounded once to single
// precision.
#pragma once

#include <fftw3.h>

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace frames {

class Transform {
 public:
  // For blocks as long as the window. With `amplitude` DC and Nyquist are
  // scaled by 1/sum(w) and the bins by 2/sum(w): a full-scale sine on a
  // bin's centre reads magnitude 1.0, a constant 1.0 reads DC 1.0.
  Transform(std::vector<double> window, bool amplitude);
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
  ~Transform();

  // The frame of `block` into `frame`, both of the window's length.
  void operator()(std::span<const double> block, std::span<float> frame);

 private:
  std::vector<double> window_;
  double edge_ = 1, bin_ = 1;
  double* in_ = nullptr;
  fftw_complex* out_ = nullptr;
  fftw_plan plan_ = nullptr;
};

// Packs the n / 2 + 1 terms of a real block of n samples (n even) into n
// values: DC and Nyquist times `edge`, each bin's parts times `bin`.
void pack(std::span<const std::complex<double>> spectrum, double edge, double bin, std::span<float> frame);

}  // namespace frames

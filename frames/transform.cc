/*
 * Holds the window, FFTW's buffers and one plan made for the window's length. Each call weighs the
 * block by the window into the input buffer, executes the plan, and packs the n / 2 + 1 terms into
 * n floats with the edge and bin scales.
 */
#include "transform.h"

#include "fail.h"

namespace frames {

Transform::Transform(std::vector<double> window, bool amplitude) : window_(std::move(window)) {
  const std::size_t n = window_.size();
  in_ = fftw_alloc_real(n);
  out_ = fftw_alloc_complex(n / 2 + 1);
  if (!in_ || !out_) frame::out_of_memory();
  plan_ = fftw_plan_dft_r2c_1d(int(n), in_, out_, FFTW_ESTIMATE);
  if (!plan_) frame::out_of_memory();
  // For example, a rect window of 1000 has a sum of 1000, which gives an edge scale of 0.001 and a
  // bin scale of 0.002.
  if (amplitude) {
    double sum = 0;
    for (double w : window_) sum += w;
    edge_ = 1 / sum;
    bin_ = 2 / sum;
  }
}

Transform::~Transform() {
  if (plan_) fftw_destroy_plan(plan_);
  fftw_free(in_);
  fftw_free(out_);
}

void Transform::operator()(std::span<const double> block, std::span<float> frame) {
  // The block must hold at least as many samples as the window.
  for (std::size_t i = 0; i < window_.size(); i++) in_[i] = block[i] * window_[i];
  fftw_execute(plan_);
  // fftw_complex is laid out as two doubles, the same as std::complex<double>.
  pack({reinterpret_cast<const std::complex<double>*>(out_), window_.size() / 2 + 1}, edge_, bin_, frame);
}

void pack(std::span<const std::complex<double>> s, double edge, double bin, std::span<float> frame) {
  // half is n / 2. Only the real parts of DC and Nyquist are kept, so their imaginary parts are
  // dropped.
  const std::size_t half = s.size() - 1;
  frame[0] = float(s[0].real() * edge);
  frame[1] = float(s[half].real() * edge);
  // For n = 6 there are 4 terms and half is 3: slots 0 and 1 hold the edges, and 2 to 5 hold bins
  // 1 and 2.
  for (std::size_t k = 1; k < half; k++) {
    frame[2 * k] = float(s[k].real() * bin);
    frame[2 * k + 1] = float(s[k].imag() * bin);
  }
}

}  // namespace frames

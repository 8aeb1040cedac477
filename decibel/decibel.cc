// decibel: a frame of levels, 20 log10 of |DC|, |Nyquist| and each bin's
// magnitude; the second slot of every bin is +0.0.
#include <cmath>

#include "frame.h"

using namespace frame;

// Held in single precision: levels are meant to carry its rounding (1000.0
// gives the float just below 60.0).
static const float factor = static_cast<float>(20.0 / std::log(10.0));

static float level(double amplitude) {
  return static_cast<float>(std::log(amplitude) * static_cast<double>(factor));
}

// Every level depends only on the input values it replaces, so the frame
// is converted in place, over the values from index `first` on.
static void convert(std::size_t first, std::span<float> v) {
  if (first == 0 && v.size() > 0) v[0] = level(std::fabs(static_cast<double>(v[0])));
  if (first == 0 && v.size() > 1) v[1] = level(std::fabs(static_cast<double>(v[1])));
  parallel_bins(v, [v](std::size_t k, float re, float im) {
    put_bin(v, k, level(bin_magnitude(re, im)), 0.0f);
  }, first == 0 ? 2 : 0);
}

int main(int argc, char** argv) {
  if (argc != 3) fail("useage: decibel infile.fft outfile.fft\n");
  convert_frame(argv[1], argv[2], "File Problems!!\n", convert);
  return 0;
}

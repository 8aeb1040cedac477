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

int main(int argc, char** argv) {
  if (argc != 3) fail("useage: decibel infile.fft outfile.fft\n");
  Frame data = load_or_fail(argv[1], "File Problems!!\n");
  Output file_out(argv[2]);
  // Every level depends only on the input values it replaces, so the frame
  // is converted in place: no second frame to fill.
  std::span<float> v = data.values();

  if (v.size() > 0) v[0] = level(std::fabs(static_cast<double>(v[0])));
  if (v.size() > 1) v[1] = level(std::fabs(static_cast<double>(v[1])));
  parallel_bins(v, [v](std::size_t k, float re, float im) {
    put_bin(v, k, level(bin_magnitude(re, im)), 0.0f);
  });

  write_frame(std::move(data), file_out);
  file_out.close();
  return 0;
}

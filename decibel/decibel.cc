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
  Frame output(data.size());
  std::span<float> out = output.values();

  if (out.size() > 0) out[0] = level(std::fabs(static_cast<double>(data[0])));
  if (out.size() > 1) out[1] = level(std::fabs(static_cast<double>(data[1])));
  for_each_bin(data.values(), [&](std::size_t k, float re, float im) {
    put_bin(out, k, level(bin_magnitude(re, im)), 0.0f);
  });

  write_frame(std::move(output), file_out);
  file_out.close();
  return 0;
}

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
  // A plain output file is made straight from the input, piece by piece.
  const char* in[] = {argv[1]};
  if (stream_frames(in, argv[2], "File Problems!!\n", [](std::size_t first, auto v) { convert(first, v[0]); }))
    return 0;

  Frame data = load_or_fail(argv[1], "File Problems!!\n");
  Output file_out(argv[2]);
  convert(0, data.values());
  write_frame(std::move(data), file_out);
  file_out.close();
  return 0;
}

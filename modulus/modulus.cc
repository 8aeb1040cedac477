// modulus: a frame of magnitudes. |DC|, |Nyquist|, then each bin's magnitude
// in its first slot and +0.0 in its second.
#include <cmath>

#include "frame.h"

using namespace frame;

// Every output value depends only on the input values it replaces, so the
// frame is converted in place, over the values from index `first` on.
static void convert(std::size_t first, std::span<float> v) {
  if (first == 0 && v.size() > 0) v[0] = std::fabs(v[0]);
  if (first == 0 && v.size() > 1) v[1] = std::fabs(v[1]);
  map_bins(v, [](float re, float im) { return std::pair(bin_magnitude(re, im), 0.0f); }, first == 0 ? 2 : 0);
}

int main(int argc, char** argv) {
  if (argc != 3) fail("useage: modulus infile.fft outfile.fft\n");
  convert_frame(argv[1], argv[2], "File Problems!!\n", convert);
  return 0;
}

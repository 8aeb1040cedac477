// subtract: |a - b| for the DC and Nyquist values, and for each bin the
// magnitude of a's bin less the magnitude of b's, with +0.0 in its second slot.
#include <cmath>

#include "frame.h"

using namespace frame;

// Every output value depends only on the values it replaces in the first
// input, so the difference is formed in place there, over the values from
// index `first` on of both inputs.
static void convert(std::size_t first, std::span<float> v, std::span<const float> w) {
  if (first == 0 && v.size() > 0) v[0] = std::fabs(v[0] - w[0]);
  if (first == 0 && v.size() > 1) v[1] = std::fabs(v[1] - w[1]);
  // mag first, then mag2 taken off it: v[k] holds mag exactly.
  std::size_t bins = first == 0 ? 2 : 0;
  map_bins(v, [](float re, float im) { return std::pair(bin_magnitude(re, im), 0.0f); }, bins);
  for_each_bin(w, [&](std::size_t k, float re, float im) {
    v[k] -= bin_magnitude(re, im);
  }, bins);
}

int main(int argc, char** argv) {
  if (argc != 4) fail("useage: subtract infile.fft infile2.fft outfile.fft\n");
  convert_frames(argv[1], argv[2], argv[3], "File Problems!!\n", convert);
  return 0;
}

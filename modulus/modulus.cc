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

// modulus: a frame of magnitudes. |DC|, |Nyquist|, then each bin's magnitude
// in its first slot and +0.0 in its second.
#include <cmath>

#include "frame.h"

using namespace frame;

int main(int argc, char** argv) {
  if (argc != 3) fail("useage: modulus infile.fft outfile.fft\n");
  Frame data = load_or_fail(argv[1], "File Problems!!\n");
  Output file_out(argv[2]);
  // Every output value depends only on the input values it replaces, so
  // the frame is converted in place: no second frame to fill.
  std::span<float> v = data.values();

  if (v.size() > 0) v[0] = std::fabs(v[0]);
  if (v.size() > 1) v[1] = std::fabs(v[1]);
  for_each_bin(v, [&](std::size_t k, float re, float im) {
    put_bin(v, k, bin_magnitude(re, im), 0.0f);
  });

  write_frame(std::move(data), file_out);
  file_out.close();
  return 0;
}

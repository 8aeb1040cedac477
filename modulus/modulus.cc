// modulus: a frame of magnitudes. |DC|, |Nyquist|, then each bin's magnitude
// in its first slot and +0.0 in its second.
#include <cmath>

#include "frame.h"

using namespace frame;

int main(int argc, char** argv) {
  if (argc != 3) fail("useage: modulus infile.fft outfile.fft\n");
  Frame data = load_or_fail(argv[1], "File Problems!!\n");
  Output file_out(argv[2]);
  Frame output(data.size());
  std::span<float> out = output.values();

  if (out.size() > 0) out[0] = std::fabs(data[0]);
  if (out.size() > 1) out[1] = std::fabs(data[1]);
  for_each_bin(data.values(), [&](std::size_t k, float re, float im) {
    put_bin(out, k, bin_magnitude(re, im), 0.0f);
  });

  write_frame(std::move(output), file_out);
  file_out.close();
  return 0;
}

// subtract: |a - b| for the DC and Nyquist values, and for each bin the
// magnitude of a's bin less the magnitude of b's, with +0.0 in its second slot.
#include <cmath>

#include "frame.h"

using namespace frame;

int main(int argc, char** argv) {
  if (argc != 4) fail("useage: subtract infile.fft infile2.fft outfile.fft\n");
  Frame data = load_or_fail(argv[1], "File Problems!!\n");
  Frame data2 = load_or_fail(argv[2], "File Problems!!\n");
  // A shorter input would be read past its end; a longer one cut silently.
  if (data.size() != data2.size()) fail("Files Not Same Length!!\n");
  Output file_out(argv[3]);
  // Every output value depends only on the values it replaces in the first
  // input, so the difference is formed in place there.
  std::span<float> v = data.values();

  if (v.size() > 0) v[0] = std::fabs(v[0] - data2[0]);
  if (v.size() > 1) v[1] = std::fabs(v[1] - data2[1]);
  // mag first, then mag2 taken off it: v[k] holds mag exactly.
  for_each_bin(v, [&](std::size_t k, float re, float im) {
    put_bin(v, k, bin_magnitude(re, im), 0.0f);
  });
  for_each_bin(data2.values(), [&](std::size_t k, float re, float im) {
    v[k] -= bin_magnitude(re, im);
  });

  write_frame(std::move(data), file_out);
  file_out.close();
  return 0;
}

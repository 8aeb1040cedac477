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
  // A plain output file is made straight from the inputs, piece by piece.
  const char* in[] = {argv[1], argv[2]};
  if (stream_frames(in, argv[3], "File Problems!!\n",
                    [](std::size_t first, auto v) { convert(first, v[0], v[1]); }))
    return 0;

  Frame data = load_or_fail(argv[1], "File Problems!!\n");
  Frame data2 = load_or_fail(argv[2], "File Problems!!\n");
  // A shorter input would be read past its end; a longer one cut silently.
  if (data.size() != data2.size()) fail("Files Not Same Length!!\n");
  Output file_out(argv[3]);
  convert(0, data.values(), data2.values());
  write_frame(std::move(data), file_out);
  file_out.close();
  return 0;
}

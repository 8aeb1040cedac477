// average: one frame from one or more of the same length. The DC and Nyquist
// values are averaged; each bin takes the mean of the input magnitudes and,
// as its angle, the sum of the input phases brought into [-PI, PI] by steps
// of PI (a half turn, not a full one).
#include <cmath>
#include <cstdio>

#include "frame.h"

using namespace frame;

// The float nearest pi, a little above it; every comparison and step of the
// angle uses this value.
static const float PI = static_cast<float>(std::atan(1.0) * 4.0);

// One rounded step at a time, never a remainder: near a multiple of PI a
// remainder can differ in the last place and in the number of steps.
static float angle(float phase) {
  while (PI < phase) phase -= PI;
  while (phase < -PI) phase += PI;
  return phase;
}

int main(int argc, char** argv) {
  if (argc < 3) fail("useage: average infile.fft <infile2.fft ...> outfile.fft\n");
  int num_files = argc - 2;

  // The output frame holds running sums while the inputs are loaded, one at
  // a time, in command-line order: sum[k] the magnitudes of bin k, sum[k + 1]
  // its phases. A lone last bin has no second slot for its phase total.
  Frame output;
  std::span<float> sum;
  float lone_phase = 0.0f;
  auto phase_total = [&](std::size_t k) -> float& {
    return k + 1 < sum.size() ? sum[k + 1] : lone_phase;
  };
  for (int i = 1; i <= num_files; i++) {
    Frame data = load_or_fail(argv[i], "File Problems!!\n");
    if (i == 1) {
      output = Frame(data.size());
      sum = output.values();
    } else if (data.size() != output.size()) {
      fail("Files Not Same Length!!\n");
    }
    if (sum.size() > 0) sum[0] += data[0];
    if (sum.size() > 1) sum[1] += data[1];
    parallel_bins(data.values(), [&](std::size_t k, float re, float im) {
      sum[k] += bin_magnitude(re, im);
      phase_total(k) += static_cast<float>(std::atan2(double(im), double(re)));
    });
  }
  std::printf("%i\n", num_files);
  flush_stdout();  // a count that cannot be printed fails the run
  Output file_out(argv[argc - 1]);

  float n = static_cast<float>(num_files);
  if (sum.size() > 0) sum[0] /= n;
  if (sum.size() > 1) sum[1] /= n;
  parallel_bins(sum, [&](std::size_t k, float mag_sum, float) {
    float mag = mag_sum / n;
    float phase = angle(phase_total(k));
    put_bin(sum, k, static_cast<float>(std::cos(double(phase)) * double(mag)),
            static_cast<float>(std::sin(double(phase)) * double(mag)));
  });

  write_frame(std::move(output), file_out);
  file_out.close();
  return 0;
}

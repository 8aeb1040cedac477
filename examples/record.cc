// record: an example recording for the demo, written with libsndfile: a
// 440 Hz tone with harmonics at -6 dB full scale, 50 Hz hum at -40 dB and
// the noise of a room, 48 kHz, 16-bit, mono.
//
//   record out.wav [seconds]
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "fail.h"

using frame::fail;

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) fail("usage: record out.wav [seconds]\n");
  const int rate = 48000;
  const double seconds = argc == 3 ? std::atof(argv[2]) : 10;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(argv[1], SFM_WRITE, &info);
  if (!f) fail("Can't write %s: %s\n", argv[1], sf_strerror(nullptr));
  std::mt19937 rng(1);
  std::normal_distribution<double> noise(0.0, 0.001);
  std::vector<double> x(std::size_t(seconds * rate));
  for (std::size_t i = 0; i < x.size(); i++) {
    double t = double(i) / rate, s = 0;
    for (int h = 1; h <= 8; h++) s += 0.5 / (h * h) * std::sin(2 * std::numbers::pi * 440 * h * t + h);
    x[i] = s + 0.01 * std::sin(2 * std::numbers::pi * 50 * t) + noise(rng);
  }
  if (sf_writef_double(f, x.data(), sf_count_t(x.size())) != sf_count_t(x.size()) || sf_close(f) != 0)
    fail("Can't write %s\n", argv[1]);
  return 0;
}

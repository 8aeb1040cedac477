#include "recording.h"

#include <sndfile.h>

#include "testkit.h"

using namespace frames;

namespace {

class Recordings : public testkit::TempDir {
 protected:
  // Writes interleaved integer samples (or floats) in `format`.
  void record(const std::string& name, int format, int channels, const std::vector<int>& samples) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(p(name).c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(f) << sf_strerror(nullptr);
    sf_write_int(f, samples.data(), sf_count_t(samples.size()));
    sf_close(f);
  }
  // Every sample, asked for a few and then thousands at a time, so that
  // asks end inside the reader's pieces and span two of them.
  static std::vector<double> all(Recording& r) {
    std::vector<double> got, piece;
    for (std::size_t i = 0;; i++) {
      piece.resize(i % 2 ? 5000 : 3);
      std::size_t n = r.read(piece);
      if (n == 0) return got;
      got.insert(got.end(), piece.begin(), piece.begin() + std::ptrdiff_t(n));
    }
  }
};

// Samples as libsndfile normalises 32-bit words: full scale is 2^31.
const std::vector<int> words{0, 1 << 30, -(1 << 30), INT32_MIN, 1 << 24, -(3 << 28)};

TEST_F(Recordings, IntegerFormatsAreNormalisedToFullScaleOne) {
  for (int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_WAV | SF_FORMAT_PCM_32,
                     SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, SF_FORMAT_AIFF | SF_FORMAT_PCM_16}) {
    record("a", format, 1, words);
    Recording r(p("a"), 0);
    EXPECT_EQ(r.rate(), 44100);
    EXPECT_EQ(r.length(), words.size());
    EXPECT_EQ(all(r), (std::vector<double>{0, 0.5, -0.5, -1, 1.0 / 128, -0.375})) << std::hex << format;
    r.check_or_fail();
  }
}

TEST_F(Recordings, FloatsAreTakenAsTheyStand) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(p("f.wav").c_str(), SFM_WRITE, &info);
  const float v[] = {0.1f, -2.5f, 1e-20f};
  sf_write_float(f, v, 3);
  sf_close(f);
  Recording r(p("f.wav"), 0);
  EXPECT_EQ(all(r), (std::vector<double>{0.1f, -2.5f, 1e-20f}));
}

TEST_F(Recordings, AChannelOrTheMeanOfAll) {
  // Three channels, 40000 frames: more than one piece of the reader's.
  std::vector<int> x;
  for (int i = 0; i < 40000; i++) x.insert(x.end(), {i << 12, -(i << 13), 3 << 28});
  record("c.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 3, x);
  for (unsigned c : {0u, 1u, 2u, 3u}) {
    Recording r(p("c.wav"), c);
    EXPECT_EQ(r.channels(), 3);
    auto got = all(r);
    ASSERT_EQ(got.size(), 40000u);
    for (std::size_t i = 0; i < got.size(); i += 997) {
      double a = double(x[3 * i]) / 2147483648.0, b = double(x[3 * i + 1]) / 2147483648.0, d = 0.375;
      double want = c == 0 ? (a + b + d) / 3 : c == 1 ? a : c == 2 ? b : d;
      ASSERT_EQ(got[i], want) << "channel " << c << " sample " << i;
    }
  }
}

}  // namespace

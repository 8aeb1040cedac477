// frames end to end: the values of its frames against a reference of our
// own for each window, size, step, scaling, channel choice and format; a
// pipe; the set put in place whole or not at all when a run fails part way
// or is stopped (the bad-input table has its messages).
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <random>

#include "spectrum.h"
#include "testkit.h"

using namespace testkit;
namespace fs = std::filesystem;

namespace {

// A recording's samples as integers of full scale 2^31 (libsndfile keeps
// the top bits for shorter formats), and as the doubles they stand for.
struct Take {
  std::vector<int> words;  // interleaved
  int channels = 1;
  std::vector<double> channel(int c) const {  // 1-based; 0 for the mean
    std::vector<double> x;
    for (std::size_t f = 0; f < words.size() / std::size_t(channels); f++) {
      double sum = 0;
      for (int k = 0; k < channels; k++) sum += words[f * std::size_t(channels) + std::size_t(k)] / 2147483648.0;
      x.push_back(c ? words[f * std::size_t(channels) + std::size_t(c - 1)] / 2147483648.0 : sum / channels);
    }
    return x;
  }
};

// `n` frames of a tone between bins with harmonics and noise, each channel
// its own, in steps of `unit` (2^16 for 16 bits, 2^8 for 24).
Take take(std::size_t n, int channels, int unit, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-0.02, 0.02);
  Take t;
  t.channels = channels;
  for (std::size_t i = 0; i < n; i++)
    for (int c = 0; c < channels; c++) {
      double x = 0.5 * std::sin(2 * std::numbers::pi * (440.0 + 110 * c) * double(i) / 48000) +
                 0.1 * std::sin(2 * std::numbers::pi * 1320.0 * double(i) / 48000) + noise(rng);
      t.words.push_back(int(std::lround(x * 2147483648.0 / unit)) * unit);
    }
  return t;
}

class Frames : public TempDir {
 protected:
  void record(const std::string& name, const Take& t, int format, int rate = 48000) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = t.channels;
    info.format = format;
    SNDFILE* f = sf_open(p(name).c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(f) << sf_strerror(nullptr);
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) {
      // Floats hold the doubles' values exactly: 24 bits at most.
      std::vector<float> v;
      for (int w : t.words) v.push_back(float(w / 2147483648.0));
      sf_write_float(f, v.data(), sf_count_t(v.size()));
    } else {
      sf_write_int(f, t.words.data(), sf_count_t(t.words.size()));
    }
    sf_close(f);
  }

  // Checks the frames PREFIX.<k>.fft against the reference of the samples
  // `x` cut every `step`; "" when all meet the goal. With `every`, only
  // frames k with k % every == every - 1 (and the first and last) are
  // summed: the plain sum of large frames takes long.
  std::string check(const std::string& prefix, const std::vector<double>& x, std::size_t size, std::size_t step,
                    const char* window, bool amplitude, std::size_t count, std::size_t every = 1) {
    auto w = reference_window(window, size);
    int width = int(std::to_string(count - 1).size());
    for (std::size_t k = 0; k < count; k++) {
      char name[64];
      std::snprintf(name, sizeof name, "%s.%0*zu.fft", prefix.c_str(), width, k);
      auto got = values(read_file(p(name)));
      if (k % every != every - 1 && k != 0 && k + 1 != count) continue;
      if (got.size() != size) return std::string(name) + ": " + std::to_string(got.size()) + " values";
      std::vector<double> block(size, 0.0);
      for (std::size_t i = 0; i < size && k * step + i < x.size(); i++) block[i] = x[k * step + i];
      auto want = reference_frame(block, w, amplitude);
      long double top = largest(want);
      for (std::size_t i = 0; i < size; i++)
        if (!close_enough(got[i], want[i], top))
        {
          char m[160];
          std::snprintf(m, sizeof m, "%s value %zu: %.9g against %.12Lg (largest %.6Lg)", name, i, double(got[i]), want[i], top);
          return m;
        }
    }
    return "";
  }

  // Every file under the directory, with its size and a hash of its bytes.
  std::map<std::string, std::string> files() {
    std::map<std::string, std::string> l;
    for (auto& e : fs::recursive_directory_iterator(dir_)) {
      std::string bytes = e.is_regular_file() ? read_file(e.path()) : "";
      l[e.path().lexically_relative(dir_)] =
          std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
    return l;
  }
};

const char* windows[] = {"rect", "hann", "hamming", "blackman", "blackman-harris", "flattop"};

TEST_F(Frames, EveryWindowAndScalingOnOddSizesAndSteps) {
  Take t = take(1000, 1, 1 << 16);
  record("t.wav", t, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  auto x = t.channel(0);
  for (const char* w : windows)
    for (bool a : {false, true}) {
      // 30 samples every 7: 139 frames, and one padded; 250 every 250,
      // padded or not: 4.
      std::size_t n = a ? 139 : 140;
      auto r = run("frames", {"-n", "30", "-s", "7", "-w", w, a ? "-a" : "-p", p("t.wav"), p("s" + std::string(w) + (a ? "a" : ""))});
      EXPECT_EQ(r.out, std::to_string(n) + " frames, 48000 Hz\n") << w;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(check("s" + std::string(w) + (a ? "a" : ""), x, 30, 7, w, a, n), "") << w << (a ? " -a" : "");
      r = run("frames", {"-pn250", "-s250", "-w" + std::string(w), a ? "-a" : "--", p("t.wav"), p("l")});
      EXPECT_EQ(r.out, "4 frames, 48000 Hz\n") << w;
      EXPECT_EQ(check("l", x, 250, 250, w, a, 4), "") << w << (a ? " -a" : "");
    }
}

TEST_F(Frames, TheDefaultsOnALongRecordingAndThroughAPipe) {
  // 300,000 samples: the reader's pieces of 32,768 samples, 145 frames of
  // 4096 every 2048; frames 15, 31, ... span two pieces.
  Take t = take(300000, 1, 1 << 16, 2);
  record("t.wav", t, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  auto r = run("frames", {p("t.wav"), p("f")});
  EXPECT_EQ(r.out, "145 frames, 48000 Hz\n");
  EXPECT_EQ(check("f", t.channel(0), 4096, 2048, "hann", false, 145, 16), "");
  auto piped = sh("cd " + dir_ + " && cat t.wav | frames -a - g && cat t.wav | frames -a /dev/stdin h && frames -a t.wav i");
  EXPECT_EQ(piped.out, "145 frames, 48000 Hz\n145 frames, 48000 Hz\n145 frames, 48000 Hz\n");
  EXPECT_EQ(check("i", t.channel(0), 4096, 2048, "hann", true, 145, 16), "");
  for (int k = 0; k < 145; k++) {
    char g[32], i[32];
    std::snprintf(g, sizeof g, "g.%03d.fft", k);
    std::snprintf(i, sizeof i, "i.%03d.fft", k);
    ASSERT_EQ(read_file(p(g)), read_file(p(i))) << g;
    ASSERT_EQ(read_file(p("h" + std::string(g).substr(1))), read_file(p(i))) << g;
  }
}

TEST_F(Frames, FormatsChannelsAndTheirMean) {
  struct {
    const char* name;
    int format, unit, channels;
  } cases[] = {
      {"16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1 << 16, 2},
      {"24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1 << 8, 3},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1 << 8, 2},
      {"16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1 << 16, 2},
      {"24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1 << 8, 1},
      {"24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1 << 8, 2},
  };
  for (auto& c : cases) {
    Take t = take(20000, c.channels, c.unit, 3);
    record(c.name, t, c.format, 44100);
    for (int ch = 0; ch <= c.channels; ch++) {
      std::vector<std::string> args{"-n", "1026", "-w", "blackman-harris", "-a", p(c.name), p("c")};
      if (ch) args.insert(args.begin(), {"-c", std::to_string(ch)});
      auto r = run("frames", args);
      EXPECT_EQ(r.out, "37 frames, 44100 Hz\n") << c.name;
      EXPECT_EQ(check("c", t.channel(ch), 1026, 513, "blackman-harris", true, 37), "") << c.name << " channel " << ch;
    }
  }
}

TEST_F(Frames, AFullScaleSineReadsZeroDecibelsThroughTheChain) {
  // A sine of amplitude 1.0 on bin 100 of 4096, in floats.
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(p("sine.wav").c_str(), SFM_WRITE, &info);
  std::vector<float> s(16384);
  for (std::size_t i = 0; i < s.size(); i++) s[i] = float(std::sin(2 * std::numbers::pi * 100 * double(i) / 4096));
  sf_write_float(f, s.data(), sf_count_t(s.size()));
  sf_close(f);
  auto r = sh("cd " + dir_ +
              " && frames -a sine.wav s && for f in s.*.fft; do modulus $f m_$f; done && average m_s.*.fft avg.fft && "
              "listdump -t -r 48000 avg.fft | sed -n '1p;102p' && listdump s.0.fft | head -c 4");
  EXPECT_EQ(r.out, "7 frames, 48000 Hz\n7\nbin\tHz\tdB\n100\t1171.88\t0.00\ns = ");
  EXPECT_EQ(r.status, 0);
}

TEST_F(Frames, AnEarlierLongerRunsLastFramesAreLeftAndNamed) {
  Take t = take(3000, 1, 1 << 16);
  record("t.wav", t, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  ASSERT_EQ(run("frames", {"-n", "100", p("t.wav"), p("f")}).out, "59 frames, 48000 Hz\n");
  auto before = read_file(p("f.58.fft"));
  auto r = sh("cd " + dir_ + " && frames -n 110 t.wav f");
  EXPECT_EQ(r.out, "53 frames, 48000 Hz\n");
  EXPECT_EQ(r.err, "Warning: 6 frames not of this run, left as they were: f.53.fft, f.54.fft, ..., f.58.fft\n");
  EXPECT_EQ(read_file(p("f.58.fft")), before);
  EXPECT_EQ(check("f", t.channel(0), 110, 55, "hann", false, 53), "");
}

// The earlier run's frames, and nothing beside them, whatever stopped the new one.
class AllOrNothing : public Frames {
 protected:
  void SetUp() override {
    Frames::SetUp();
    record("short.wav", take(3000, 1, 1 << 16), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    record("long.flac", take(400000, 1, 1 << 16, 5), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  }
};

TEST_F(AllOrNothing, BadDataLateInTheFile) {
  ASSERT_EQ(run("frames", {"-n", "256", p("short.wav"), p("f")}).status, 0);
  // The last third of the FLAC cut off: it fails after hundreds of frames.
  auto bytes = read_file(p("long.flac"));
  write_file(p("cut.flac"), bytes.substr(0, bytes.size() * 2 / 3));
  auto before = files();
  auto r = run("frames", {"-n", "256", p("cut.flac"), p("f")});
  EXPECT_EQ(r.out, "Can't read audio " + p("cut.flac") + ": Error : flac decoder lost sync.\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(files(), before);
}

TEST_F(AllOrNothing, AFileSystemFillingUp) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to mount a file system of 1 MiB";
  fs::create_directory(p("m"));
  if (sh("mount -t tmpfs -o size=1m tmpfs " + p("m")).status != 0) GTEST_SKIP() << "cannot mount tmpfs here";
  auto r0 = run("frames", {"-n", "256", p("short.wav"), p("m/f")});
  auto before = files();
  // 3,124 frames of 1 KiB: more than the file system holds.
  auto r = run("frames", {"-n", "256", p("long.flac"), p("m/f")});
  auto after = files();
  sh("umount " + p("m"));
  EXPECT_EQ(r0.out, "22 frames, 48000 Hz\n");
  EXPECT_EQ(r.out, "Can't write output files " + p("m/f") + ".*.fft\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after, before);
}

TEST_F(AllOrNothing, StoppedBySignals) {
  ASSERT_EQ(run("frames", {"-n", "256", p("short.wav"), p("f")}).status, 0);
  auto before = files();
  // A recording through a FIFO whose writer holds it open: frames waits
  // for more once it has written its first frames, and is stopped then.
  const std::string stop =
      "cd " + dir_ + " && mkfifo fifo && ulimit -c 0 || exit 9; "
      "timeout 20 sh -c 'head -c 300000 long.wav; sleep 20' > fifo & w=$!; "
      "env --default-signal frames -n 256 fifo f > /dev/null & pid=$!; "
      "for i in $(seq 500); do ls .frame-*/100 >/dev/null 2>&1 && break; sleep 0.02; done; "
      "kill -s $0 $pid; wait $pid; echo \"status $?\"; kill $w; wait; rm fifo";
  record("long.wav", take(400000, 1, 1 << 16, 5), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  before = files();
  for (auto [sig, status] : {std::pair{"TERM", 143}, {"INT", 130}, {"HUP", 129}}) {
    auto r = run("/bin/sh", {"-c", "PATH=\"" + bin_dir() + ":$PATH\"; " + stop, sig});
    EXPECT_EQ(r.out, "status " + std::to_string(status) + "\n") << sig;
    EXPECT_EQ(files(), before) << sig;
  }
  // SIGKILL leaves the set's directory; the next run removes it.
  auto r = run("/bin/sh", {"-c", "PATH=\"" + bin_dir() + ":$PATH\"; " + stop, "KILL"});
  EXPECT_EQ(r.out, "status 137\n");
  EXPECT_NE(files(), before);
  ASSERT_EQ(run("frames", {"-n", "256", p("short.wav"), p("f")}).status, 0);
  EXPECT_EQ(files(), before);
}

}  // namespace

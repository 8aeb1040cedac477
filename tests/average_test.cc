// average end to end: sums in command-line order, angles stepped by PI, the
// count it prints, and the memory it holds (the bad-input table has the
// inputs it refuses).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include "testkit.h"

using namespace testkit;

namespace {

const std::uint32_t sin_pi = 0xB3BBBD2E;  // sine of the float PI: -8.742278e-08
const std::uint32_t cos_step = 0x33A22169;  // 7.54979e-08

class Average : public TempDir {
 protected:
  // Writes one frame per input, runs average on them and returns its output.
  std::vector<std::uint32_t> average(const std::vector<std::vector<float>>& inputs, std::string* out = nullptr) {
    std::vector<std::string> args;
    for (std::size_t i = 0; i < inputs.size(); i++) {
      args.push_back(p("in" + std::to_string(i) + ".fft"));
      write_file(args.back(), be(inputs[i]));
    }
    args.push_back(p("out.fft"));
    auto r = run("average", args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::to_string(inputs.size()) + "\n");
    if (out) *out = r.out;
    return bits_of(read_file(p("out.fft")));
  }
};

TEST_F(Average, ResultsToTheBit) {
  using B = std::vector<std::uint32_t>;
  struct {
    const char* what;
    std::vector<std::vector<float>> in;
    B want;
  } cases[] = {
      {"one input copies DC and Nyquist, -0.0 becomes 0.0", {{-0.0f, -2.5f}}, {0, bits(-2.5f)}},
      {"one input, bin (3, 0)", {{1, 1, 3, 0}}, {bits(1), bits(1), bits(3), 0}},
      {"one input, bin (-1, 0): phase PI, above pi", {{1, 1, -1, 0}}, {bits(1), bits(1), bits(-1), sin_pi}},
      {"a mean of 7 / 3", {{1, 0}, {2, 0}, {4, 0}}, {0x40155555, 0}},
      {"1.0 lost to 1.0e8", {{1e8f, 0}, {1, 0}, {-1e8f, 0}}, {0, 0}},
      {"1.0 kept after 1.0e8 - 1.0e8", {{1e8f, 0}, {-1e8f, 0}, {1, 0}}, {0x3EAAAAAB, 0}},
      {"mean magnitude 4 / 3", {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 2, 0}}, {0, 0, 0x3FAAAAAB, 0}},
      {"(0, 1) twice: total PI takes no step", {{0, 0, 0, 1}, {0, 0, 0, 1}}, {0, 0, bits(-1), sin_pi}},
      {"(0, -1) twice: total -PI takes no step", {{0, 0, 0, -1}, {0, 0, 0, -1}}, {0, 0, bits(-1), 0x33BBBD2E}},
      {"(0, 1) three times: one step down", {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}}, {0, 0, cos_step, bits(1)}},
      {"(0, -1) three times: one step up", {{0, 0, 0, -1}, {0, 0, 0, -1}, {0, 0, 0, -1}}, {0, 0, cos_step, bits(-1)}},
      {"empty frames", {{}, {}}, {}},
      {"one value", {{1}, {2}}, {bits(1.5f)}},
      {"odd length: the lone values are bins (-1, 0) and (1, 0)", {{0, 0, -1}, {0, 0, 1}}, {0, 0, bits(-1)}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(average(c.in), c.want);
  }
}

TEST_F(Average, ANaNSpoilsOnlyItsOwnBin) {
  auto out = average({{1, 1, 3, 4, 0, 1}, {1, 1, NAN, 0, 0, 1}});
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], bits(1));
  EXPECT_TRUE(std::isnan(std::bit_cast<float>(out[2])));
  EXPECT_TRUE(std::isnan(std::bit_cast<float>(out[3])));
  EXPECT_EQ(out[4], bits(-1));
  EXPECT_EQ(out[5], sin_pi);
}

TEST_F(Average, TwentyInputs) {
  // Input i: DC 0.1 i, Nyquist -i, bins (0, 1), (i, i / 2 - 3) and (-1, 0.25).
  // The first bin's phase total, 31.415932, takes ten steps and keeps their
  // rounding; the third takes eighteen.
  std::vector<std::vector<float>> in;
  for (int i = 1; i <= 20; i++) in.push_back({0.1f * float(i), float(-i), 0, 1, float(i), 0.5f * float(i) - 3, -1, 0.25f});
  EXPECT_EQ(average(in), (std::vector<std::uint32_t>{0x3F866666, 0xC1280000, 0x3F800000, 0x36D00000, 0x41095419,
                                                     0x40DDC575, 0x3E446E5E, 0x3F81A26F}));
}

TEST_F(Average, MemoryDoesNotGrowWithTheInputs) {
  // Twenty inputs of 8 MB held at once would take 160 MB more than two; the
  // running sums and the one input being added take the same for both.
  if (sanitized()) GTEST_SKIP() << "AddressSanitizer's allocator keeps memory of its own";
  // Bins (k, 0) for whole k: the average of copies of it is itself, to the
  // bit, whether its inputs are read together (two) or one by one (twenty).
  const int values = 1 << 21, piece = 1 << 14;
  {
    std::ofstream f(p("in.fft"), std::ios::binary);
    for (int i = 0; i < values; i += piece) {
      std::vector<float> v;
      for (int j = i; j < i + piece; j += 2) v.insert(v.end(), {float(j / 2 % 251), 0});
      f << be(v);
    }
  }
  // Measured by time(1), whose own child starts afresh: a child spawned
  // from this process would count the memory this process ever held.
  auto peak = [&](int inputs) {
    std::string cmd = "/usr/bin/time -f %M -o peak average";
    for (int i = 0; i <= inputs; i++) cmd += i < inputs ? " in.fft" : " out.fft";
    auto r = sh("cd " + dir_ + " && " + cmd);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::to_string(inputs) + "\n");
    EXPECT_EQ(read_file(p("out.fft")).size(), std::size_t(values) * 4);
    EXPECT_TRUE(read_file(p("out.fft")) == read_file(p("in.fft"))) << inputs << " inputs";
    return std::stol(read_file(p("peak")));
  };
  long two = peak(2), twenty = peak(20);
  EXPECT_LT(twenty, two + values * 4 / 1024) << "peak kB with 20 inputs; " << two << " with 2";
}

TEST_F(Average, MemoryThatCannotBeHadFailsCleanly) {
  if (sanitized()) GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
  // The least address space (KiB) in which a run on a small frame succeeds:
  // what the program and this host's libraries take; then 16 MiB more.
  write_file(p("small.fft"), be({1, 2}));
  auto runs_in = [&](long kib) {
    return sh("ulimit -v " + std::to_string(kib) + "; exec average " + p("small.fft") + " " + p("small.out"))
               .status == 0;
  };
  long low = 1024, high = 1 << 22;  // fails, succeeds
  ASSERT_TRUE(runs_in(high));
  while (high - low > 256) {
    long mid = (low + high) / 2;
    (runs_in(mid) ? high : low) = mid;
  }
  std::string limit = "ulimit -v " + std::to_string(high + 16384) + "; ";
  // A file of 32 MiB is folded a piece at a time, in far less memory than
  // its frame; from a pipe the sums of the whole frame are held, and the
  // limit refuses them.
  write_file(p("in.fft"), std::string(32 << 20, '\x3f'));
  auto r = sh(limit + "exec average " + p("in.fft") + " " + p("out.fft"));
  EXPECT_EQ(r.out, "1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(p("out.fft")).size(), std::size_t(32) << 20);
  std::remove(p("out.fft").c_str());
  r = sh("cat " + p("in.fft") + " | (" + limit + "exec average /dev/stdin " + p("out.fft") + ")");
  EXPECT_EQ(r.out, "Out Of Memory!!\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(exists(p("out.fft")));
}

// The average as plain loops compute it, value by value: what every route
// must give to the bit.
std::string reference(const std::vector<std::vector<float>>& in) {
  const float PI = static_cast<float>(std::atan(1.0) * 4.0);
  const float n = float(in.size());
  std::vector<float> out(in[0].size());
  for (std::size_t k = 0; k < 2 && k < out.size(); k++) {
    for (auto& v : in) out[k] += v[k];
    out[k] /= n;
  }
  for (std::size_t k = 2; k < out.size(); k += 2) {
    float mag = 0.0f, phase = 0.0f;
    for (auto& v : in) {
      float re = v[k], im = k + 1 < v.size() ? v[k + 1] : 0.0f;
      float a = im * im, b = re * re, s = a + b;
      mag += static_cast<float>(std::sqrt(double(s)));
      phase += static_cast<float>(std::atan2(double(im), double(re)));
    }
    mag /= n;
    while (PI < phase) phase -= PI;
    while (phase < -PI) phase += PI;
    out[k] = static_cast<float>(std::cos(double(phase)) * double(mag));
    if (k + 1 < out.size()) out[k + 1] = static_cast<float>(std::sin(double(phase)) * double(mag));
  }
  return be(out);
}

TEST_F(Average, EveryRouteGivesTheReferenceToTheBit) {
  // Twenty frames of an odd length, several pieces for each core, of every
  // size, sign and angle.
  const std::size_t values = 300001;
  std::vector<std::vector<float>> in(20, std::vector<float>(values));
  std::uint32_t seed = 7;
  for (std::size_t i = 0; i < in.size(); i++) {
    for (float& x : in[i]) {
      seed = seed * 1664525 + 1013904223;
      x = std::ldexp(float(seed >> 9) / float(1 << 23) - 0.5f, int(seed % 41) - 20);
    }
    write_file(p("in" + std::to_string(i)), be(in[i]));
  }
  const std::string three = reference({in.begin(), in.begin() + 3}), twenty = reference(in);
  auto names = [&](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; i++) s += " in" + std::to_string(i);
    return s;
  };
  struct {
    const char* what;
    std::string cmd;
    std::string out;  // standard output
    const std::string& want;
  } cases[] = {
      {"files, folded together", "average" + names(3) + " out.fft", "3\n", three},
      {"more than 16 files", "average" + names(20) + " out.fft", "20\n", twenty},
      {"more files than may be open: one after another", "ulimit -n 16; average" + names(20) + " out.fft",
       "20\n", twenty},
      {"a pipe among files: one after another", "cat in1 | average in0 /dev/stdin in2 out.fft", "3\n", three},
      {"a pipe, a FIFO and a file",
       "mkfifo f && { timeout 10 sh -c 'cat in1 > f' & } && cat in0 | average /dev/stdin f in2 out.fft", "3\n",
       three},
      {"files, into an output written in place", ": > out.fft && ln out.fft two.fft && average" + names(3) +
       " two.fft", "3\n", three},
      {"files, through standard output", "average" + names(3) + " /dev/stdout > out.fft", "", three},
      {"a pipe, through standard output", "cat in0 | average /dev/stdin in1 in2 /dev/stdout > out.fft", "",
       three},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(p("out.fft").c_str());
    std::remove(p("two.fft").c_str());
    std::remove(p("f").c_str());
    auto r = sh("cd " + dir_ + " && " + c.cmd);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 0);
    std::string got = read_file(p("out.fft"));
    ASSERT_EQ(got.size(), c.want.size());
    std::size_t first = std::mismatch(got.begin(), got.end(), c.want.begin()).first - got.begin();
    EXPECT_EQ(first, got.size()) << "the first value that differs";
  }
}

TEST_F(Average, SamePathAsOutputIsReplaced) {
  write_file(p("a.fft"), be({1, 2, 3, 0}));
  write_file(p("b.fft"), be({3, 4, 1, 0}));
  auto r = run("average", {p("a.fft"), p("b.fft"), p("a.fft")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "2\n");
  EXPECT_EQ(read_file(p("a.fft")), be({2, 3, 2, 0}));
}

TEST_F(Average, AcceptsTrailingBytesAndReportsTheOutputAfterTheCount) {
  write_file(p("two.fft"), be({1, 2}));
  write_file(p("two+.fft"), be({3, 4}) + "\x01\x02");
  auto r = run("average", {p("two.fft"), p("two+.fft"), p("out.fft")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(p("out.fft")), be({2, 3}));

  r = run("average", {p("two.fft"), p("no/such/dir/out.fft")});
  EXPECT_EQ(r.out, "1\nCan't open output file " + p("no/such/dir/out.fft") + "\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace

// subtract end to end: magnitude differences to the bit (the bad-input table
// has the inputs it refuses).
#include <unistd.h>

#include <cmath>
#include <limits>

#include "testkit.h"

using namespace testkit;

namespace {

const float inf = std::numeric_limits<float>::infinity();

class Subtract : public TempDir {};

TEST_F(Subtract, DifferencesByPosition) {
  // DC and Nyquist give |a - b|. Each later pair gives the signed difference of magnitudes
  // followed by +0.0, so (0, 1) less (3, 4) is -4. A lone last value gives |a| - |b|: -7 less 2 is
  // 5. The magnitude of 1e20 squares past the largest float, and inf less 1 stays inf.
  struct {
    const char* what;
    std::vector<float> a, b, want;
  } cases[] = {
      {"DC and Nyquist are absolute differences", {1, -1}, {3, 1}, {2, 2}},
      {"either way round", {3, 1}, {1, -1}, {2, 2}},
      {"-0.0 less 0.0 is +0.0", {-0.0f, 0}, {0, 0}, {0, 0}},
      {"bin (3, 4) less (0, 1)", {0, 0, 3, 4}, {0, 0, 0, 1}, {0, 0, 4, 0}},
      {"bin (0, 1) less (3, 4) is negative", {0, 0, 0, 1}, {0, 0, 3, 4}, {0, 0, -4, 0}},
      {"bin (0, 0) less (3, 4)", {0, 0, 0, 0}, {0, 0, 3, 4}, {0, 0, -5, 0}},
      {"same magnitude, other phase", {0, 0, 3, 4}, {0, 0, -4, 3}, {0, 0, 0, 0}},
      {"second slot is +0.0", {0, 0, -1, -0.0f}, {0, 0, -0.0f, -2}, {0, 0, -1, 0}},
      {"magnitude overflow", {0, 0, 1e20f, 0}, {0, 0, 1, 0}, {0, 0, inf, 0}},
      {"empty", {}, {}, {}},
      {"one value", {-1}, {2}, {3}},
      {"odd length: the lone value is a bin", {0, 0, 3, 4, -7}, {0, 0, 1, 0, 2}, {0, 0, 4, 0, 5}},
  };
  for (auto& c : cases) {
    write_file(p("a.fft"), be(c.a));
    write_file(p("b.fft"), be(c.b));
    auto r = run("subtract", {p("a.fft"), p("b.fft"), p("out.fft")});
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(bits_of(read_file(p("out.fft"))), bits_of(be(c.want))) << c.what;
  }
}

TEST_F(Subtract, AFileLessItselfIsZero) {
  std::vector<float> v;
  // 1001 values, an odd count, so DC, Nyquist, each bin and the lone last value all subtract to
  // +0.0.
  for (int i = 0; i < 1001; i++) v.push_back(std::sin(float(i)) * 1e3f);
  write_file(p("a.fft"), be(v));
  EXPECT_EQ(run("subtract", {p("a.fft"), p("a.fft"), p("out.fft")}).status, 0);
  EXPECT_EQ(read_file(p("out.fft")), be(std::vector<float>(v.size(), 0)));
}

TEST_F(Subtract, ANaNStaysInItsOwnBin) {
  // The pair (NaN, 0) less (1, 0) gives NaN and a zero; the next pair, 5 less 1, still gives 4.
  write_file(p("a.fft"), be({1, 1, NAN, 0, 3, 4}));
  write_file(p("b.fft"), be({1, 1, 1, 0, 0, 1}));
  run("subtract", {p("a.fft"), p("b.fft"), p("out.fft")});
  auto out = bits_of(read_file(p("out.fft")));
  ASSERT_EQ(out.size(), 6u);
  EXPECT_TRUE(std::isnan(std::bit_cast<float>(out[2])));
  EXPECT_EQ(out[3], bits(0));
  EXPECT_EQ(out[4], bits(4));
}

TEST_F(Subtract, SamePathAsOutputIsReplaced) {
  write_file(p("a.fft"), be({3, 0, 3, 4}));
  write_file(p("b.fft"), be({1, 0, 0, 1}));
  // The second input is also the output: DC |3 - 1| = 2, Nyquist 0, and the pair 5 less 1 gives 4
  // and a zero.
  EXPECT_EQ(run("subtract", {p("a.fft"), p("b.fft"), p("b.fft")}).status, 0);
  EXPECT_EQ(read_file(p("b.fft")), be({2, 0, 4, 0}));
}

TEST_F(Subtract, LargeFramesGiveEveryBinAsAFrameHeldWhole) {
  // 16 MiB and an odd tail: read a piece at a time by both cores, while an
  // output behind a symbolic link takes the frames whole.
  const std::size_t n = (16 << 20) / 4 + 3;
  std::vector<float> a(n), b(n);
  for (std::size_t i = 0; i < n; i++) {
    a[i] = float(i % 1013) * 0.37f - 150.0f;
    b[i] = float(i % 997) * -0.11f + 20.0f;
  }
  write_file(p("a.fft"), be(a));
  write_file(p("b.fft"), be(b));
  ASSERT_EQ(run("subtract", {p("a.fft"), p("b.fft"), p("plain.fft")}).status, 0);
  write_file(p("target.fft"), "");
  ASSERT_EQ(symlink(p("target.fft").c_str(), p("link.fft").c_str()), 0);
  // The same inputs written through a symbolic link must give exactly the plain output's bytes.
  ASSERT_EQ(run("subtract", {p("a.fft"), p("b.fft"), p("link.fft")}).status, 0);

  std::string plain = read_file(p("plain.fft"));
  EXPECT_TRUE(plain == read_file(p("target.fft")));
  auto out = bits_of(plain);
  ASSERT_EQ(out.size(), n);
  // Squares summed in float, imaginary first, then a double root and a narrowing back to float, as
  // the bit comparison needs.
  auto mag = [](float re, float im) { return float(std::sqrt(double(im * im + re * re))); };
  std::size_t wrong = 0;
  for (std::size_t k = 2; k + 1 < n; k += 2)
    wrong += out[k] != bits(mag(a[k], a[k + 1]) - mag(b[k], b[k + 1])) || out[k + 1] != 0;
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(out[0], bits(std::fabs(a[0] - b[0])));
  EXPECT_EQ(out[n - 1], bits(std::fabs(a[n - 1]) - std::fabs(b[n - 1])));  // the lone last value
}

}  // namespace

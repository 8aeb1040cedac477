// decibel end to end: levels to the bit (the bad-input table has the
// inputs it refuses).
#include <cmath>
#include <limits>

#include "testkit.h"

using namespace testkit;

namespace {

const float inf = std::numeric_limits<float>::infinity();
// The exact pattern expected where the power is zero: a zero DC or Nyquist, a pair (0, 0), or a
// pair whose squares underflow to zero.
const std::uint32_t minus_inf = 0xFF800000;
const std::uint32_t below_60 = 0x426FFFFF;  // 59.999996185302734375, the float below 60

class Decibel : public TempDir {};

TEST_F(Decibel, LevelsByPosition) {
  // Each case is a whole input file and the exact bits expected back, so -0.0 and +0.0 differ. DC
  // and Nyquist act as 20·log10|x|, so 1e-30 gives -600 rather than the -inf that a squared 1e-60
  // would underflow to. Each later pair acts as 10·log10(re² + im²), so (3, 4) gives 13.9794,
  // while (1e-30, 0) squares to zero and gives -inf.
  struct {
    const char* what;
    std::vector<float> in;
    std::vector<std::uint32_t> want;
  } cases[] = {
      {"1 and 10", {1, 10}, {bits(0), bits(20)}},
      {"0.5, and the sign dropped", {0.5f, -10}, {bits(-6.020599842071533203125f), bits(20)}},
      {"1000 carries the float factor", {1000, 1}, {below_60, bits(0)}},
      {"zero DC or Nyquist", {0, -0.0f}, {minus_inf, minus_inf}},
      {"a tiny DC is not squared", {1e-30f, 1}, {bits(-600), bits(0)}},
      {"bin (600, 800)", {1, 1, 600, 800}, {bits(0), bits(0), below_60, bits(0)}},
      {"bin (3, 4)", {1, 1, 3, 4}, {bits(0), bits(0), bits(13.97939968109130859375f), bits(0)}},
      {"bin (0, 0), and the rest as usual", {10, 0, 0, 0, 3, -4}, {bits(20), minus_inf, minus_inf, bits(0), bits(13.97939968109130859375f), bits(0)}},
      {"a tiny bin squares to zero", {1, 1, 1e-30f, 0}, {bits(0), bits(0), minus_inf, bits(0)}},
      {"second slot is +0.0 whatever the phase", {1, 1, -0.0f, -inf}, {bits(0), bits(0), bits(inf), bits(0)}},
      {"empty", {}, {}},
      {"one value", {10}, {bits(20)}},
      {"odd length: the lone value is a bin", {1, 1, -100}, {bits(0), bits(0), bits(40)}},
  };
  for (auto& c : cases) {
    write_file(p("in.fft"), be(c.in));
    auto r = run("decibel", {p("in.fft"), p("out.fft")});
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(bits_of(read_file(p("out.fft"))), c.want) << c.what;
  }
}

// The pair (3, NaN) gives a NaN level and a zero, and the next pair (3, 4) still gives 13.9794.
// Any NaN pattern passes, hence isnan rather than a bit match.
TEST_F(Decibel, ANaNStaysInItsOwnBin) {
  write_file(p("in.fft"), be({1, 1, 3, NAN, 3, 4}));
  run("decibel", {p("in.fft"), p("out.fft")});
  auto out = bits_of(read_file(p("out.fft")));
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], bits(0));
  EXPECT_TRUE(std::isnan(std::bit_cast<float>(out[2])));
  EXPECT_EQ(out[3], bits(0));
  EXPECT_EQ(out[4], bits(13.97939968109130859375f));
}

// DC 10 gives 20 and Nyquist 1000 gives the float below 60, both by the one-value rule.
TEST_F(Decibel, SamePathInAndOutIsReplacedByItsLevels) {
  write_file(p("f.fft"), be({10, 1000, 3, 4}));
  EXPECT_EQ(run("decibel", {p("f.fft"), p("f.fft")}).status, 0);
  EXPECT_EQ(bits_of(read_file(p("f.fft"))), (std::vector<std::uint32_t>{bits(20), below_60, bits(13.97939968109130859375f), 0}));
}

}  // namespace

/*
 * Checks the table against hand-worked lines: the header, each bin's number, its frequency bin *
 * rate / N and its level 10 log10 of its power, for plain, full-scale, empty, odd-length and
 * non-finite frames, and which rate words are taken.
 */
#include "table.h"

#include <cmath>
#include <limits>

#include "testkit.h"

using namespace listdump;

namespace {

// Joins every piece handed to put, so a test sees the whole table however it was split.
std::string table_of(const std::vector<float>& v, double rate = 0) {
  std::string text;
  table(v, rate, [&](std::string_view t) { text += t; });
  return text;
}

TEST(Table, EveryBinWithItsFrequencyAndLevel) {
  // DC 1 (0 dB), Nyquist 0.1 (-20 dB), bins (3, 4) (|5|: 13.98 dB) and (0, 0).
  std::vector<float> v{1, 0.1f, 3, 4, 0, 0};
  EXPECT_EQ(table_of(v, 48000), "bin\tHz\tdB\n0\t0.00\t0.00\n1\t8000.00\t13.98\n2\t16000.00\t-inf\n3\t24000.00\t-20.00\n");
  EXPECT_EQ(table_of(v), "bin\tdB\n0\t0.00\n1\t13.98\n2\t-inf\n3\t-20.00\n");
}

TEST(Table, AFullScaleSinesBinReadsZeroDecibels) {
  std::vector<float> v(4096, 0.0f);
  // Parts of ±sqrt(0.5) give power 1, so 0 dB; bin 100 of 4096 values at 48000 Hz sits at 100 *
  // 48000 / 4096 = 1171.875, printed 1171.88.
  v[2 * 100] = std::sqrt(0.5f);
  v[2 * 100 + 1] = -std::sqrt(0.5f);
  auto t = table_of(v, 48000);
  EXPECT_NE(t.find("\n100\t1171.88\t0.00\n"), std::string::npos);
  EXPECT_NE(t.find("\n2048\t24000.00\t-inf\n"), std::string::npos);
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 2050);
}

TEST(Table, ShortOddAndSpecialFrames) {
  EXPECT_EQ(table_of({}), "bin\tdB\n");
  EXPECT_EQ(table_of({-2}), "bin\tdB\n0\t6.02\n");
  EXPECT_EQ(table_of({2, 0}), "bin\tdB\n0\t6.02\n1\t-inf\n");
  // A lone last value is a bin of its own, before the Nyquist value.
  EXPECT_EQ(table_of({0, 1, 10}, 3), "bin\tHz\tdB\n0\t0.00\t-inf\n1\t1.00\t20.00\n2\t2.00\t0.00\n");
  const float inf = std::numeric_limits<float>::infinity();
  // (1e30, 1e30) has power 2e60, still finite in double: 603.01 dB.
  EXPECT_EQ(table_of({NAN, inf, 1e30f, 1e30f}), "bin\tdB\n0\tnan\n1\t603.01\n2\tinf\n");
}

TEST(Table, RatesArePositiveNumbers) {
  EXPECT_EQ(rate("48000"), 48000.0);
  EXPECT_EQ(rate("44.1e3"), 44100.0);
  for (const char* bad : {"", "0", "-1", "x", "48000Hz", "inf", "nan", "1e999"}) EXPECT_FALSE(rate(bad)) << bad;
}

}  // namespace

#include "walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "byteorder.h"
#include "testkit.h"

using namespace frame;

namespace {

using testkit::bits;

TEST(BinMagnitude, SinglePrecisionSquaresThenADoubleRoot) {
  const float big = 18446744073709551616.0f;  // 2^64
  struct {
    float re, im;
    std::uint32_t want;
  } cases[] = {
      {3, 4, bits(5)},         {-3, -4, bits(5)},
      {0, 0, bits(0)},         {1, 1, 0x3FB504F3},
      {big, 0, 0x7F800000},    // the square overflows
      {1e-30f, 0, bits(0)},    // the square underflows
      {0, -7, bits(7)},
  };
  for (auto c : cases) EXPECT_EQ(bits(bin_magnitude(c.re, c.im)), c.want) << c.re << ", " << c.im;
}

// The walk hands a rule's `bins` each run first and its levels the rest:
// the same words as its levels alone give, whatever the piece's first
// index and length, into other words or in place. (Where the host has no
// such kernel, both are the levels alone.)
float fabs_edge(float v) { return std::fabs(v); }
void magnitudes_kept(std::span<float>) {}
float difference_edge(float a, float b) { return std::fabs(a - b); }
void differences(std::span<float> a, std::span<const float> b) {
  for (std::size_t i = 0; i < a.size(); i++) a[i] = a[i] - b[i];
}

TEST(Walk, RulesBinsGiveTheWordsOfTheirLevels) {
  const Rule alone{fabs_edge, magnitudes_kept}, fused{fabs_edge, magnitudes_kept, vecmath::magnitude_levels};
  const Rule2 alone2{difference_edge, differences};
  const Rule2 fused2{difference_edge, differences, vecmath::magnitude_differences};
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
  auto frame = [&](std::size_t n) {
    std::vector<std::uint32_t> v(n);
    for (auto& w : v) w = to_file(value(rng));
    return v;
  };
  for (std::size_t first : {0, 2, 1000})
    for (std::size_t n : {0, 1, 2, 3, 4, 5, 33, 34, 35, 130, 131, 257, 1000, 1001, 4099}) {
      const auto a = frame(n), b = frame(n);
      std::vector<std::uint32_t> want(n), got(n);
      apply(alone, first, a, want);
      apply(fused, first, a, got);
      EXPECT_EQ(got, want) << "one input from " << first << ", " << n << " values";
      auto in_place = a;
      apply(fused, first, in_place);
      EXPECT_EQ(in_place, want) << "one input in place from " << first << ", " << n << " values";
      apply(alone2, first, a, b, want);
      apply(fused2, first, a, b, got);
      EXPECT_EQ(got, want) << "two inputs from " << first << ", " << n << " values";
      in_place = a;
      apply(fused2, first, in_place, b);
      EXPECT_EQ(in_place, want) << "two inputs in place from " << first << ", " << n << " values";
    }
}

}  // namespace

/*
 * Tests the magnitude rule bit for bit and how the bin walk groups packed values.
 */
#include "bins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "harness.h"

using namespace frame;

namespace {

using harness::bits;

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
  // Bit patterns are compared, so exact rounding, infinity and zero all count, and -3, -4 gives 5
  // because squaring drops the sign.
  for (auto c : cases) EXPECT_EQ(bits(bin_magnitude(c.re, c.im)), c.want) << c.re << ", " << c.im;
}

TEST(BinWalk, PairsFromTwoOnAndALoneLastValue) {
  using Bin = std::tuple<std::size_t, float, float>;
  std::vector<float> v{10, 11, 12, 13, 14, 15, 16, 17};
  struct {
    std::size_t length;
    std::vector<Bin> want;
  } cases[] = {
      {0, {}},
      {1, {}},
      {2, {}},
      {3, {{2, 12, 0}}},
      {4, {{2, 12, 13}}},
      {5, {{2, 12, 13}, {4, 14, 0}}},
      {8, {{2, 12, 13}, {4, 14, 15}, {6, 16, 17}}},
  };
  // Slots 0 and 1 are never handed out, and each bin starts at an even k; an odd length yields its
  // last value with im 0, so length 3 gives (2, 12, 0).
  for (auto& c : cases) {
    std::vector<Bin> got;
    for_each_bin(std::span<const float>(v.data(), c.length),
                 [&](std::size_t k, float re, float im) { got.emplace_back(k, re, im); });
    EXPECT_EQ(got, c.want) << "length " << c.length;
  }
}

}  // namespace

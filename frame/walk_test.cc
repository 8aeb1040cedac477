#include "walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

}  // namespace

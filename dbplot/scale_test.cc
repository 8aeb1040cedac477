#include "scale.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

// The screen values of a frame's points in the default range.
std::vector<float> screen(const std::vector<float>& frame, bool absolute, int n) {
  auto l = levels(frame, absolute);
  EXPECT_EQ(l.size(), std::size_t(n));
  std::vector<float> s;
  for (float level : l) s.push_back(screen_value(level, {}));
  return s;
}

// An absolute frame of n = 1024 points (the scale is then the float
// nearest 1e-6) with the given leading values.
std::vector<float> long_frame(std::vector<float> head) {
  head.resize(2048);
  return head;
}

TEST(ScreenValues, WorkedFigures) {
  struct {
    const char* what;
    bool absolute;
    std::vector<float> frame, want;
  } cases[] = {
      {"power ratios to the maximum, the DC value",
       false,
       {1, 9, 0.5f, 0.5f, std::sqrt(0.1f), 0, 0.1f, 0, std::sqrt(0.001f), 0, 3e-4f, 1e-4f, 0, 0},
       {256, 243.156f, 213.333f, 170.667f, 128, 0, 0}},
      {"the maximum a bin", false, {0.05f, 0, 0.3f, 0.4f}, {170.667f, 256}},
      {"absolute", true, long_frame({1000, 0, 1000, 1000, 1, 0, 0, 0}), {256, 268.844f, 0, 0}},
      {"absolute all zero", true, {0, 0, 0, 0, 0, 0}, {0, 0, 0}},
  };
  for (auto& c : cases) {
    auto got = screen(c.frame, c.absolute, int(c.frame.size() / 2));
    for (std::size_t k = 0; k < c.want.size(); k++) EXPECT_NEAR(got[k], c.want[k], 0.001) << c.what << " k=" << k;
  }
}

TEST(ScreenValues, BitPatterns) {
  // The bins below sit one unit in the last place from what the same
  // formula gives with one step in another precision: the power in double,
  // the product with the scale in double, dB not rounded to float, the
  // screen value in float, the scale kept in double.
  auto got = screen({4000, 0, 4000, 3000, -0x1.0f4a3p+12f, 0x1.b3d378p+10f, -0x1.4f4628p+10f, -0x1.175b4cp+11f,
                     0x1.f345ap+9f, 0x1.293fc4p+11f, 0x1.45a4d4p+11f, 0x1.0c054p+7f, 0x1.73307p+11f, 0x1.c3d28p+7f},
                    false, 7);
  std::vector<std::uint32_t> want{0x4377baf8, 0x43800000, 0x437d87b6, 0x4367db2d, 0x4367778f, 0x4367e34f, 0x436ccc1c};
  for (std::size_t k = 0; k < want.size(); k++) EXPECT_EQ(std::bit_cast<std::uint32_t>(got[k]), want[k]) << k;

  // Absolutely, 2^20 times the float nearest 1e-6; 1e6 is 0 dB exactly.
  got = screen(long_frame({1024, 0, 1000, 0}), true, 1024);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(got[0]), 0x43807081u);
  EXPECT_EQ(got[1], 256.0f);
}

TEST(ScreenValues, WhatIsShown) {
  struct {
    const char* what;
    bool absolute;
    std::vector<float> frame, want;
  } cases[] = {
      {"the Nyquist value is no point and no maximum", false, {2, 1e30f, 0, 2}, {256, 256}},
      {"a lone last value is ignored", false, {2, 0, 0, 2, 1e30f}, {256, 256}},
      {"two values: the DC value alone", false, {3, 7}, {256}},
      {"three values", true, {0, 7, 9}, {0}},
      {"one value: no point", false, {5}, {}},
      {"empty", false, {}, {}},
      {"NaN takes no part in the maximum", false, {1, 0, nan, 0}, {256, nan}},
      {"a power past single precision, absolutely, in double", true, {1, 0, 1e20f, 0}, {0, 0x1.8dc48cp+10f}},
      {"an infinite value, absolutely, on the top line", true, {1, 0, inf, 0}, {0, 256}},
  };
  for (auto& c : cases) {
    auto got = screen(c.frame, c.absolute, int(c.want.size()));
    for (std::size_t k = 0; k < c.want.size(); k++)
      if (std::isnan(c.want[k])) EXPECT_TRUE(std::isnan(got[k])) << c.what << " k=" << k;
      else EXPECT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(c.want[k])) << c.what << " k=" << k;
  }
  // An all-zero frame has nothing to normalise by: every point is -inf dB,
  // on the bottom line.
  EXPECT_EQ(levels(std::vector<float>{0, 0, 0, 0}, false), (std::vector<float>{-inf, -inf}));
  EXPECT_EQ(screen({0, 0, 0, 0}, false, 2), (std::vector<float>{0, 0}));
}

TEST(ScreenValues, FramesAtTheEdgesOfSinglePrecision) {
  // Each would draw every point on the bottom line normalised in single
  // precision; the powers 4:1 give the strongest 256 and the other -6 dB.
  struct {
    const char* what;
    std::vector<float> frame, want;
  } cases[] = {
      {"a NaN DC value takes no part in the maximum", {nan, 0, 2, 0, 1, 0}, {nan, 256, 230.312f}},
      {"a bin whose power overflows", {1, 0, 2e19f, 0, 1e19f, 0}, {0, 256, 230.312f}},
      {"every value scaled by 1e20", {2e20f, 7, 1e20f, 0}, {256, 230.312f}},
      {"powers that underflow to zero", {0x1p-82f, 0, 0, 0x1p-83f}, {256, 230.312f}},  // about 2e-25
      {"a maximum whose reciprocal overflows", {0x1p-66f, 0, 0x1p-67f, 0}, {256, 230.312f}},
      {"an infinite value on the top line, the rest against the strongest finite", {2, 0, inf, 0, 1, 0},
       {256, 256, 230.312f}},
      {"an infinite value and a NaN, nothing else", {nan, 0, -inf, 0}, {nan, 256}},
  };
  for (auto& c : cases) {
    auto got = screen(c.frame, false, int(c.want.size()));
    for (std::size_t k = 0; k < c.want.size(); k++)
      if (std::isnan(c.want[k])) EXPECT_TRUE(std::isnan(got[k])) << c.what << " k=" << k;
      else EXPECT_NEAR(got[k], c.want[k], 0.001) << c.what << " k=" << k;
  }
  // The strongest point lies exactly on the top line.
  EXPECT_EQ(screen({1, 0, 2e19f, 0}, false, 2)[1], 256.0f);
  EXPECT_EQ(screen({3e-25f, 0, 1e-25f, 0}, false, 2)[0], 256.0f);
}

TEST(ScreenValues, OtherRangesOfLevels) {
  struct {
    Range r;
    float level, want;
  } cases[] = {
      {{0, 60}, -30, 128},     {{0, 20}, -10, 128},   {{0, 20}, -30, 0},     {{15, 60}, 15, 256},
      {{15, 60}, 0, 192},      {{0, 140}, -140, 0},   {{-20, 40}, -40, 128}, {{0, 60}, inf, 256},
      {{-20, 40}, inf, 256},   {{0, 60}, -inf, 0},    {{30, 60}, 3.0103f, 140.8439f},
  };
  for (auto& c : cases) EXPECT_NEAR(screen_value(c.level, c.r), c.want, 0.001) << c.r.top << " " << c.r.depth;
  EXPECT_TRUE(std::isnan(screen_value(nan, {})));
  // Rows add the bottom margin to the truncated value.
  EXPECT_EQ(rows(std::vector<float>{0, -6, nan, inf, -inf}, {}), (std::vector<int>{266, 240, 10, 266, 10}));
}

TEST(ScreenValues, LevelsAreNotFloored) {
  struct {
    const char* what;
    bool absolute;
    std::vector<float> frame, want;
  } cases[] = {
      {"normalised", false, {100, 0, 10, 0, 0.01f, 0, 0, 0}, {0, -20, -80, -inf}},
      {"absolute", true, long_frame({1000, 0, 1000, 1000, 1, 0, 0.01f, 0}), {0, 3.0103f, -60, -100}},
      {"in double precision", false, {2e19f, 0, 2e10f, 0}, {0, -180}},
  };
  for (auto& c : cases) {
    auto got = levels(c.frame, c.absolute);
    ASSERT_EQ(got.size(), c.frame.size() / 2);
    for (std::size_t k = 0; k < c.want.size(); k++)
      if (std::isinf(c.want[k])) EXPECT_EQ(got[k], c.want[k]) << c.what << " k=" << k;
      else EXPECT_NEAR(got[k], c.want[k], 0.001) << c.what << " k=" << k;
  }
}

TEST(ScreenValues, EveryValueTruncatesToADrawableInt) {
  struct {
    float v;
    int want;
  } cases[] = {
      {0, 0},
      {243.156f, 243},
      {255.99f, 255},
      {256, 256},
      {-0.5f, 0},
      {nan, 0},
      {-nan, 0},
      {inf, INT_MAX - 10},
      {3e9f, INT_MAX - 10},
      {0x1p31f, INT_MAX - 10},
      {2147483520.0f, 2147483520},  // the largest float below 2^31
      {-0x1p31f, INT_MIN},
      {-inf, INT_MIN},
  };
  for (auto& c : cases) EXPECT_EQ(screen_int(c.v), c.want) << c.v;
}

}  // namespace

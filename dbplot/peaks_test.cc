#include "peaks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const float inf = INFINITY, nan = NAN;

TEST(Peaks, TheStrongestFinitePoint) {
  std::vector<float> l{-10, inf, -3, nan, -3, -inf, -20};
  EXPECT_EQ(strongest_finite({0, 7}, l), 2);
  EXPECT_EQ(strongest_finite({3, 7}, l), 4);
  EXPECT_EQ(strongest_finite({5, 6}, l), -1);  // -inf: no level to mark
  EXPECT_EQ(strongest_finite({0, 0}, l), -1);
}

TEST(Peaks, LocalPeaksInOrderOfLevel) {
  //                      0    1    2    3    4    5    6    7    8    9   10
  std::vector<float> l{-50, -10, -40, -30, -30, -35, -20, nan, -60, -20, -70};
  for (long k : {1L, 3L, 6L, 9L}) EXPECT_TRUE(local_peak(l, k)) << k;
  for (long k : {0L, 2L, 4L, 5L, 7L, 8L, 10L}) EXPECT_FALSE(local_peak(l, k)) << k;
  Points all{0, 11};
  // From the fundamental down: -10, -20 (6, then 9 further right), -30.
  EXPECT_EQ(next_peak(all, l, 1, true), 6);
  EXPECT_EQ(next_peak(all, l, 6, true), 9);
  EXPECT_EQ(next_peak(all, l, 9, true), 3);
  EXPECT_EQ(next_peak(all, l, 3, true), -1);
  // And back up.
  EXPECT_EQ(next_peak(all, l, 3, false), 9);
  EXPECT_EQ(next_peak(all, l, 9, false), 6);
  EXPECT_EQ(next_peak(all, l, 6, false), 1);
  EXPECT_EQ(next_peak(all, l, 1, false), -1);
  // From a point that is no peak; within the shown points only.
  EXPECT_EQ(next_peak(all, l, 5, true), -1);
  EXPECT_EQ(next_peak(all, l, 5, false), 3);
  EXPECT_EQ(next_peak({2, 6}, l, 1, true), 3);
}

TEST(Peaks, AParabolaThroughThreeLevels) {
  // A parabola with its top at 10.3, 2 dB: the fit finds it exactly.
  std::vector<float> l(20, -100);
  for (int k = 9; k <= 11; k++) l[std::size_t(k)] = float(2 - 3 * (k - 10.3) * (k - 10.3));
  Fit f = fit_peak(l, 10);
  ASSERT_TRUE(f.ok);
  EXPECT_NEAR(f.k, 10.3, 1e-5);
  EXPECT_NEAR(f.level, 2, 1e-5);
  // No fit on a flat top, at an edge, or beside what is not finite.
  l[11] = l[10];
  EXPECT_FALSE(fit_peak(l, 10).ok);
  EXPECT_FALSE(fit_peak(l, 0).ok);
  EXPECT_FALSE(fit_peak(l, 19).ok);
  l[11] = -inf;
  EXPECT_FALSE(fit_peak(l, 10).ok);
}

}  // namespace

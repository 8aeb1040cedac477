/*
 * Checks that the six window names are matched exactly, that every window's weights agree with the
 * reference to within 1e-15 for short and long sizes, and that a few weights come out at values
 * the periodic sum of cosines fixes.
 */
#include "window.h"

#include <cmath>

#include "spectrum.h"
#include "testkit.h"

using namespace frames;

namespace {

const char* names[] = {"rect", "hann", "hamming", "blackman", "blackman-harris", "flattop"};

// Matching is exact: a different case, a variant spelling, a space for the hyphen or one trailing
// space each names no window.
TEST(Windows, EachNameNamesItsWindowAndNoOtherWordDoes) {
  for (const char* name : names) EXPECT_TRUE(window_named(name)) << name;
  for (const char* name : {"", "Hann", "hanning", "rectangular", "blackman harris", "flat-top", "hann "})
    EXPECT_FALSE(window_named(name)) << name;
  EXPECT_EQ(window_named("blackman-harris"), Window::blackman_harris);
}

TEST(Windows, WeightsAreThePeriodicFormsWithinARoundingOfTheReference) {
  for (const char* name : names) {
    // Sizes 2 and 3 leave almost no room between the ends, and 4096 makes j * i large, so reducing
    // by whole turns is exercised at both extremes.
    for (std::size_t n : {2u, 3u, 8u, 30u, 1000u, 4096u}) {
      auto w = window(*window_named(name), n);
      auto want = testkit::reference_window(name, n);
      ASSERT_EQ(w.size(), n);
      for (std::size_t i = 0; i < n; i++) EXPECT_NEAR(w[i], double(want[i]), 1e-15) << name << " " << n << " " << i;
    }
  }
}

TEST(Windows, PeriodicFormsAtTheirMarks) {
  // Periodic: weight i equals weight n - i, and the window peaks at n/2.
  auto hann = window(Window::hann, 8);
  EXPECT_EQ(hann[0], 0.0);
  EXPECT_EQ(hann[4], 1.0);
  EXPECT_NEAR(hann[2], 0.5, 1e-16);
  EXPECT_EQ(hann[1], hann[7]);
  // For n = 4 and i = 2, each term's angle is 0 or a half turn, so every sign turns positive and
  // the weights add to 0.35875 + 0.48829 + 0.14128 + 0.01168 = 1.
  auto bh = window(Window::blackman_harris, 4);
  EXPECT_NEAR(bh[0], 0.35875 - 0.48829 + 0.14128 - 0.01168, 1e-16);
  EXPECT_NEAR(bh[1], 0.35875 - 0.14128, 1e-16);
  EXPECT_NEAR(bh[2], 1.0, 1e-16);
  EXPECT_EQ(window(Window::rect, 5), std::vector<double>(5, 1.0));
  auto flat = window(Window::flattop, 8);
  EXPECT_NEAR(flat[4], 0.21557895 + 0.41663158 + 0.277263158 + 0.083578947 + 0.006947368, 1e-15);
}

}  // namespace

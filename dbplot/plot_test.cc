#include "plot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

frame::Frame frame_of(const std::vector<float>& v) {
  frame::Frame f(std::int32_t(v.size()));
  for (std::size_t i = 0; i < v.size(); i++) f[i] = v[i];
  return f;
}

// 64 points: the DC value at power 1, bin 40 at power 100, the rest 0.01.
std::vector<float> tones() {
  std::vector<float> v(128, 0.1f);
  v[0] = 1, v[1] = 0;
  v[80] = 10, v[81] = 0;
  return v;
}

TEST(Plot, RangesOfLevels) {
  Plot p;
  p.take(frame_of(tones()));
  EXPECT_EQ(p.rows[40], 266);
  EXPECT_EQ(p.rows[0], 180);  // -20 dB
  p.deepen(1);
  EXPECT_EQ(p.range, (Range{0, 80}));
  p.deepen(5);
  EXPECT_EQ(p.range.depth, 140);
  p.deepen(-9);
  EXPECT_EQ(p.range.depth, 20);
  EXPECT_EQ(p.rows[0], 10);  // -20 dB is now the bottom line
  p.deepen(2);               // 60 again
  // Normalised, nothing lies above 0 dB: the top stays there.
  p.raise(1);
  EXPECT_EQ(p.range.top, 0);
  p.raise(-1);
  EXPECT_EQ(p.range, (Range{-15, 60}));
  EXPECT_EQ(p.rows[0], 244);
  // Absolute levels may lie above 0 dB: 64 / 1.024e9 times 100 is -52 dB.
  p.set_absolute(true);
  p.raise(2);
  EXPECT_EQ(p.range, (Range{15, 60}));
  p.set_absolute(false);
  EXPECT_EQ(p.range, (Range{0, 60}));
}

TEST(Plot, ThePeakOfTheShownRange) {
  Plot p;
  p.take(frame_of(tones()));
  EXPECT_EQ(p.peak(), -1);
  p.mark = true;
  EXPECT_EQ(p.peak(), 40);
  p.view = zoom_middle(zoom_middle(p.view, 0.5), 0.5);  // points 24 to 40
  p.view = step(p.view, -8);                            // 8 to 24
  EXPECT_EQ(p.peak(), 8);
  p.view = whole_view(64, true);  // the DC value is not shown
  EXPECT_EQ(p.peak(), 40);
}

TEST(Plot, AFrameReadAgainKeepsTheViewWhileItsLengthStays) {
  Plot p;
  p.take(frame_of(tones()));
  p.view = zoom_middle(p.view, 0.5);
  View zoomed = p.view;
  auto louder = tones();
  louder[20] = 100;
  p.take(frame_of(louder));
  EXPECT_EQ(p.view, zoomed);
  EXPECT_EQ(p.rows[10], 266);
  p.view = with_log(p.view, true);
  p.take(frame_of(std::vector<float>(64, 1)));
  EXPECT_EQ(p.view, whole_view(32, true));
}

TEST(Plot, NothingFinite) {
  Plot p;
  p.take(frame_of({NAN, 0, NAN, NAN}));
  EXPECT_TRUE(p.nothing_finite());
  p.take(frame_of({INFINITY, 0, NAN, 0}));
  EXPECT_TRUE(p.nothing_finite());
  p.take(frame_of({0, 0, NAN, 0}));
  EXPECT_FALSE(p.nothing_finite());
  p.take(frame_of({}));
  EXPECT_FALSE(p.nothing_finite());
}

}  // namespace

#include "view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(View, PointUnderTheColumn) {
  struct {
    const char* what;
    int n, width, x;
    long want;
  } cases[] = {
      {"left margin", 1000, 1020, 9, -1},
      {"point 0 is drawn at x = 10", 1000, 1020, 10, 0},
      {"the last point", 1000, 1020, 1009, 999},
      {"right margin", 1000, 1020, 1010, -1},
      {"half as wide: two points a column", 1000, 510, 5, 0},
      {"half as wide, further on", 1000, 510, 255, 500},  // units 510 and 511
      {"twice as wide", 1000, 2040, 1020, 500},
      {"no point at all", 0, 20, 10, -1},
  };
  for (auto& c : cases) EXPECT_EQ(point_at(whole_view(c.n), c.x, c.width), c.want) << c.what;
}

TEST(View, ZoomKeepsThePointUnderThePointer) {
  View v = whole_view(1024);
  // Column 458 begins at point 448: half the span, the same point.
  View in = zoom(v, 0.5, 458, 1044);
  EXPECT_EQ(in.first, 224);
  EXPECT_EQ(in.span, 512);
  EXPECT_EQ(point_at(in, 458, 1044), 448);
  EXPECT_EQ(point_at(in, 558, 1044), 498);
  EXPECT_FALSE(in.whole());
  EXPECT_EQ(pixels_per_point(in, 1044), 2);

  // Out again is the whole view exactly, and no further.
  View out = zoom(in, 2, 900, 1044);
  EXPECT_TRUE(out.whole());
  EXPECT_TRUE(zoom(out, 2, 900, 1044).whole());

  // Near an edge the range stays inside the frame; in stops at 16 points.
  View edge = zoom(v, 0.5, 1040, 1044);
  EXPECT_EQ(edge.first + edge.span, 1024);
  for (int i = 0; i < 20; i++) edge = zoom(edge, 0.5, 500, 1044);
  EXPECT_EQ(edge.span, 16);
  EXPECT_EQ(whole_view(5).span, 5);
  EXPECT_EQ(zoom(whole_view(5), 0.5, 12, 25).span, 5);
}

TEST(View, PanMovesTheRangeWithThePointer) {
  View in = zoom(whole_view(1024), 0.5, 458, 1044);  // two pixels a point
  EXPECT_EQ(pan(in, -200, 1044).first, 324);
  EXPECT_EQ(point_at(pan(in, -200, 1044), 458, 1044), 548);
  EXPECT_EQ(pan(in, 1000, 1044).first, 0);
  EXPECT_EQ(pan(in, -5000, 1044).first, 512);
  EXPECT_TRUE(pan(whole_view(1024), 300, 1044).whole());
}

TEST(View, Readout) {
  float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(readout("tone.fft", 0, -3.04f), "tone.fft  DC  -3.0 dB");
  EXPECT_EQ(readout("tone.fft", 123, -23.44f), "tone.fft  bin 123  -23.4 dB");
  EXPECT_EQ(readout("a b.fft", 70000, 3.0f), "a b.fft  bin 70000  3.0 dB");
  EXPECT_EQ(readout("f", 9, -inf), "f  bin 9  -inf dB");
}

TEST(View, ColumnStripKeepsEachColumnsSpanInOrder) {
  // 100 points in 60 pixels: point k in column (10 + k) / 2, two a column.
  std::vector<float> screen(100, 0);
  screen[1] = 100;
  screen[2] = screen[3] = 50;
  screen[4] = 200;
  screen[99] = 256;
  auto strip = column_strip(whole_view(100), screen, 60);
  ASSERT_EQ(strip.size(), 50 + 3u);  // columns 5 to 54, three of them two rows
  std::vector<std::pair<int, int>> head, want{{5, 10}, {5, 110}, {6, 60}, {7, 210}, {7, 10}, {8, 10}};
  for (std::size_t i = 0; i < want.size(); i++) head.push_back({strip[i].x, strip[i].y});
  EXPECT_EQ(head, want);
  EXPECT_EQ(strip.back().x, 54);
  EXPECT_EQ(strip.back().y, 266);

  // Four points a column: first, lowest, highest, last.
  std::vector<float> four{0, 0, 90, 0, 256, 140, 0, 0};
  std::vector<std::pair<int, int>> got;
  for (auto [x, y] : column_strip(whole_view(8), four, 7)) got.push_back({x, y});
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{2, 10}, {3, 100}, {3, 10}, {3, 266}, {3, 150}, {4, 10}}));

  // The view's points alone, with their neighbours just outside it.
  View in = zoom(whole_view(100), 0.5, 30, 60);
  auto part = column_strip(in, screen, 60);
  EXPECT_LE(part.front().x, 5);
  EXPECT_GE(part.back().x, 54);
  EXPECT_LT(part.size(), strip.size());
  EXPECT_TRUE(column_strip(whole_view(0), {}, 20).empty());
}

}  // namespace

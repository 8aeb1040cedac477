#include "view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numbers.h"

namespace {

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// Levels of n points, all -100 dB but the given ones.
std::vector<float> levels(int n, const std::vector<std::pair<int, float>>& at = {}) {
  std::vector<float> l(std::size_t(n), -100);
  for (auto [k, level] : at) l[std::size_t(k)] = level;
  return l;
}

// The wheel of old, about the axis coordinate at column x.
View zoom(View v, double factor, int x, int width) {
  return zoom_about(v, factor, v.first + (x - margin) * v.span / (width - margins), x, width);
}

// The data line of finite levels, one strip.
std::vector<Vertex> data_strip(View v, const std::vector<int>& rows, int width) {
  std::vector<float> l(rows.size(), 0);
  auto strips = data_strips(v, rows, l, width);
  EXPECT_LE(strips.size(), 1u);
  return strips.empty() ? std::vector<Vertex>{} : strips[0];
}

TEST(View, PointUnderTheColumn) {
  struct {
    const char* what;
    int n, width, x;
    std::vector<std::pair<int, float>> at;
    long want;
  } cases[] = {
      {"left margin", 1000, 1020, 9, {}, -1},
      {"right margin", 1000, 1020, 1010, {}, -1},
      // One pixel a point: column x shows the vertices at x and x + 1.
      {"point 0 is drawn at x = 10", 1000, 1020, 10, {}, 0},
      {"the stronger of the two", 1000, 1020, 10, {{1, -3}}, 1},
      {"the last point", 1000, 1020, 1009, {}, 999},
      {"half as wide: four points", 1000, 510, 255, {{501, -5}, {503, -4}}, 503},
      {"half as wide, the next column", 1000, 510, 256, {{501, -5}, {503, -4}}, 503},
      {"half as wide, past it", 1000, 510, 257, {{501, -5}, {503, -4}}, 504},
      {"twice as wide", 1000, 2040, 1020, {}, 500},
      {"NaN is the weakest", 1000, 1020, 300, {{290, nan}}, 291},
      {"+inf the strongest", 1000, 1020, 300, {{291, inf}, {290, 0}}, 291},
      {"no point at all", 0, 20, 10, {}, -1},
  };
  for (auto& c : cases)
    EXPECT_EQ(point_at(whole_view(c.n), c.x, c.width, levels(c.n, c.at)), c.want) << c.what;
}

TEST(View, AFittedPeakReadsAtItsBin) {
  // 524,288 points in 1,280 pixels: 410 a column; the strongest is named
  // from both columns its run shows in, and only there.
  int n = 524288, width = 1280;
  View v = whole_view(n);
  auto l = levels(n, {{16385, 0}, {16300, -20}});
  int c = int(std::ceil(point_x(v, 16385, width) - 0.5));
  Points p = column_points(v, c, width);
  EXPECT_TRUE(p.lo <= 16385 && 16385 < p.hi);
  EXPECT_EQ(point_at(v, c, width, l), 16385);
  EXPECT_EQ(point_at(v, c - 1, width, l), 16385);
  EXPECT_NE(point_at(v, c - 2, width, l), 16385);
  EXPECT_NE(point_at(v, c + 1, width, l), 16385);
}

TEST(View, ZoomedVertexReadsOnBothSides) {
  // 16 pixels a point: the pixels nearer to a vertex than to the next read it.
  View v = zoom(zoom(zoom(zoom(whole_view(1024), 0.5, 522, 1044), 0.5, 522, 1044), 0.5, 522, 1044), 0.5, 522, 1044);
  ASSERT_EQ(v.span, 64);
  auto l = levels(1024);
  ASSERT_EQ(v.first, 480);
  int x = 10 + 20 * 16;  // point 500's vertex
  ASSERT_EQ(point_x(v, 500, 1044), x);
  EXPECT_EQ(point_at(v, x - 9, 1044, l), 499);
  for (int d = -8; d <= 7; d++) EXPECT_EQ(point_at(v, x + d, 1044, l), 500) << d;
  EXPECT_EQ(point_at(v, x + 8, 1044, l), 501);
}

TEST(View, ZoomKeepsThePointUnderThePointer) {
  View v = whole_view(1024);
  auto l = levels(1024);
  // Column 458 shows point 448: half the span, the same point.
  View in = zoom(v, 0.5, 458, 1044);
  EXPECT_EQ(in.first, 224);
  EXPECT_EQ(in.span, 512);
  EXPECT_EQ(point_at(in, 458, 1044, l), 448);
  EXPECT_EQ(point_at(in, 558, 1044, l), 498);
  EXPECT_FALSE(in.whole());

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

  // Around the middle.
  View mid = zoom_middle(v, 0.5);
  EXPECT_EQ(mid.first, 256);
  EXPECT_EQ(mid.span, 512);
  EXPECT_TRUE(zoom_middle(mid, 2).whole());
}

TEST(View, PanMovesTheRange) {
  View in = zoom(whole_view(1024), 0.5, 458, 1044);  // two pixels a point
  EXPECT_EQ(pan(in, -200, 1044).first, 324);
  EXPECT_EQ(point_at(pan(in, -200, 1044), 458, 1044, levels(1024)), 548);
  EXPECT_EQ(pan(in, 1000, 1044).first, 0);
  EXPECT_EQ(pan(in, -5000, 1044).first, 512);
  EXPECT_TRUE(pan(whole_view(1024), 300, 1044).whole());
  // By eighths of the range shown.
  EXPECT_EQ(step(in, 1).first, 288);
  EXPECT_EQ(step(in, -1).first, 160);
  EXPECT_EQ(step(step(in, 8), 8).first, 512);
  EXPECT_TRUE(step(whole_view(1024), 1).whole());
}

TEST(View, LogarithmicAxis) {
  View v = whole_view(1024, true);
  EXPECT_TRUE(v.log);
  EXPECT_TRUE(v.whole());
  // Bin 1 at the left edge, the Nyquist position at the right, bin 32 in
  // the middle; the DC value is not shown.
  EXPECT_DOUBLE_EQ(point_x(v, 1, 1044), 10);
  EXPECT_DOUBLE_EQ(point_x(v, 32, 1044), 522);
  EXPECT_NEAR(point_x(v, 1024, 1044), 1034, 1e-9);
  EXPECT_EQ(shown_points(v).lo, 1);
  EXPECT_EQ(shown_points(v).hi, 1024);
  auto l = levels(1024);
  EXPECT_EQ(point_at(v, 521, 1044, l), 32);
  EXPECT_EQ(point_at(v, 10, 1044, l), 1);
  // Zoomed, and back to the points' own axis.
  View in = zoom(v, 0.5, 522, 1044);
  EXPECT_NEAR(point_of(in, in.first), std::sqrt(32.0), 1e-9);
  EXPECT_NEAR(point_of(in, in.first + in.span), std::sqrt(32.0 * 1024), 1e-9);
  View lin = with_log(in, false);
  EXPECT_FALSE(lin.log);
  EXPECT_NEAR(lin.first, std::sqrt(32.0), 1e-9);
  EXPECT_NEAR(lin.first + lin.span, std::sqrt(32.0 * 1024), 1e-9);
  EXPECT_TRUE(with_log(with_log(whole_view(1024), true), false).whole());
  // No logarithmic axis for fewer than two points.
  EXPECT_FALSE(whole_view(1, true).log);
}

TEST(View, ColumnsAndTheDataStripShareOneMapping) {
  // 100 points in 60 pixels, 40 between the margins: point k at
  // x = 10 + 0.4 k, two or three a column.
  std::vector<int> rows(100, 10);
  rows[1] = 110;
  rows[2] = rows[3] = 60;
  rows[4] = 210;
  rows[99] = 266;
  View v = whole_view(100);
  auto strip = data_strip(v, rows, 60);
  std::vector<std::pair<double, int>> head, want{{10, 10}, {10, 110}, {11, 60}, {12, 210}, {12, 10}, {13, 10}};
  for (std::size_t i = 0; i < want.size(); i++) head.push_back({strip[i].x, strip[i].y});
  EXPECT_EQ(head, want);
  EXPECT_DOUBLE_EQ(strip.back().x, 49.6);  // point 99 alone in its column
  EXPECT_EQ(strip.back().y, 266);
  // Every vertex of a column of several stands at its column.
  for (int c = 0; c < 60; c++) {
    Points p = column_points(v, c, 60);
    for (long k = p.lo; k < p.hi; k++) EXPECT_EQ(std::ceil(point_x(v, double(k), 60) - 0.5), c) << k;
  }

  // One point a column: the vertices of the whole view, k + 10.
  auto exact = data_strip(whole_view(4), std::vector<int>{10, 20, 30, 40}, 24);
  ASSERT_EQ(exact.size(), 4u);
  for (int k = 0; k < 4; k++) EXPECT_EQ(exact[std::size_t(k)].x, k + 10);

  // Four points a column: first, lowest, highest, last. 8 points in 2
  // pixels: points 0 to 2 in column 10, 3 to 6 in column 11, 7 alone.
  std::vector<int> four{10, 50, 266, 10, 150, 20, 20, 20};
  std::vector<std::pair<double, int>> got;
  for (auto [x, y] : data_strip(whole_view(8), four, 22)) got.push_back({x, y});
  EXPECT_EQ(got, (std::vector<std::pair<double, int>>{{10, 10}, {10, 266}, {11, 10}, {11, 150}, {11, 20}, {11.75, 20}}));

  // Zoomed: the view's points, with their neighbours just outside it.
  View in = zoom(v, 0.5, 30, 60);
  auto part = data_strip(in, rows, 60);
  EXPECT_LT(part.front().x, 10);
  EXPECT_GT(part.back().x, 50);
  EXPECT_TRUE(data_strip(whole_view(0), {}, 20).empty());
}

// A NaN leaves a gap and +inf stands apart: the line is cut at each, in
// columns of one point and of several alike; -inf lies on the line.
TEST(View, TheLineIsCutAtNanAndPlusInfinity) {
  auto xs = [](const std::vector<Strip>& strips) {
    std::vector<std::vector<double>> got;
    for (const auto& s : strips) {
      got.emplace_back();
      for (auto [x, y] : s) got.back().push_back(x);
    }
    return got;
  };
  std::vector<int> rows{10, 20, 30, 40, 50, 60, 70};
  std::vector<float> l{0, 0, nan, 0, inf, -inf, 0};
  EXPECT_EQ(xs(data_strips(whole_view(7), rows, l, 27)),
            (std::vector<std::vector<double>>{{10, 11}, {13}, {15, 16}}));
  // Two points a column: the NaN's column keeps its other point, cut apart.
  std::vector<int> eight{10, 20, 30, 40, 50, 60, 70, 80};
  std::vector<float> m{0, 0, 0, nan, 0, 0, 0, 0};
  EXPECT_EQ(data_strips(whole_view(8), eight, m, 24).size(), 2u);
}

TEST(Numbers, Readout) {
  EXPECT_EQ(point_text(0, -3.04f, 0), "  DC  -3.0 dB");
  EXPECT_EQ(point_text(123, -23.44f, 0), "  bin 123  -23.4 dB");
  EXPECT_EQ(point_text(70000, 3.0f, 0), "  bin 70000  3.0 dB");
  EXPECT_EQ(point_text(9, -inf, 0), "  bin 9  -inf dB");
  EXPECT_EQ(point_text(9, inf, 0), "  bin 9  inf dB");
  EXPECT_EQ(point_text(9, nan, 0), "  bin 9  NaN");
  EXPECT_EQ(point_text(9, -0.04f, 0), "  bin 9  0.0 dB");
  EXPECT_EQ(point_text(9, -0.0f, 0), "  bin 9  0.0 dB");
  // Hz to a tenth of the bins' spacing's order.
  EXPECT_EQ(point_text(192, -6, 8000.0 / 2048), "  bin 192  750.0 Hz  -6.0 dB");
  EXPECT_EQ(point_text(1, -6, 44100.0 / 2048), "  bin 1  21.5 Hz  -6.0 dB");
  EXPECT_EQ(point_text(3, -6, 44100.0 / 1048576), "  bin 3  0.126 Hz  -6.0 dB");
  EXPECT_EQ(point_text(0, -6, 44100.0 / 2048), "  DC  -6.0 dB");
}

}  // namespace

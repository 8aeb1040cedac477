#include "plot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "readout.h"

namespace {

Plot plot_of(std::vector<std::vector<float>> frames, Mode m = Mode::normalised, double rate = 0) {
  Plot p;
  p.mode = m;
  p.rate = rate;
  std::vector<Trace> t;
  for (auto& f : frames) t.push_back({"f" + std::to_string(t.size()) + ".fft", std::move(f), {}, {}, 1, {}});
  p.take(std::move(t));
  return p;
}

// 64 points: the DC value at power 1, bin 40 at power 100, the rest 0.01.
std::vector<float> tones() {
  std::vector<float> v(128, 0.1f);
  v[0] = 1, v[1] = 0;
  v[80] = 10, v[81] = 0;
  return v;
}

const std::vector<int>& rows(const Plot& p) { return p.traces[0].rows; }

TEST(Plot, RangesOfLevels) {
  Plot p = plot_of({tones()});
  EXPECT_EQ(rows(p)[40], 266);
  EXPECT_EQ(rows(p)[0], 180);  // -20 dB
  p.deepen(1);
  EXPECT_EQ(p.range, (Range{0, 80}));
  p.deepen(5);
  EXPECT_EQ(p.range.depth, 140);
  p.deepen(-9);
  EXPECT_EQ(p.range.depth, 20);
  EXPECT_EQ(rows(p)[0], 10);  // -20 dB is now the bottom line
  p.deepen(2);                // 60 again
  // Normalised, nothing lies above 0 dB: the top stays there.
  p.raise(1);
  EXPECT_EQ(p.range.top, 0);
  p.raise(-1);
  EXPECT_EQ(p.range, (Range{-15, 60}));
  EXPECT_EQ(rows(p)[0], 244);
  // Absolute levels may lie above 0 dB: 64 / 1.024e9 times 100 is -52 dB.
  p.set_mode(Mode::absolute);
  p.raise(2);
  EXPECT_EQ(p.range, (Range{15, 60}));
  p.set_mode(Mode::normalised);
  EXPECT_EQ(p.range, (Range{0, 60}));
}

TEST(Plot, FullScaleIsTenLog10OfThePower) {
  // A bin of magnitude 1 is 0 dBFS, one of 0.1 -20 dBFS, whatever the length.
  for (int n : {16, 4096}) {
    std::vector<float> v(std::size_t(2 * n), 0);
    v[2 * 5] = 1, v[2 * 9 + 1] = 0.1f, v[2 * 11] = 0.6f, v[2 * 11 + 1] = 0.8f;
    Plot p = plot_of({v}, Mode::full_scale, 48000);
    auto& l = p.traces[0].levels;
    EXPECT_EQ(l[5], 0.0f);
    EXPECT_NEAR(l[9], -20, 1e-5);
    EXPECT_NEAR(l[11], 0, 1e-6);
    EXPECT_EQ(l[1], -INFINITY);
    EXPECT_EQ(std::string(p.units().level), "dBFS");
    EXPECT_EQ(rows(p)[5], 266);
    p.mark = true;
    if (n == 16) {
      EXPECT_EQ(spot_text(p, p.peak(), true), "  bin 5  7500.0 Hz  0.0 dBFS");
    }
  }
}

TEST(Plot, FramesTogetherShareTheStrongestPoint) {
  auto quiet = tones();
  for (float& x : quiet) x /= 10;  // 20 dB down
  Plot p = plot_of({tones(), quiet});
  EXPECT_EQ(p.traces[0].levels[40], 0.0f);
  EXPECT_NEAR(p.traces[1].levels[40], -20, 1e-5);
  // A frame of half the length: half the bins' axis without a rate, the
  // whole frequency axis with one.
  auto whole = tones();
  std::vector<float> half(whole.begin(), whole.begin() + 64);
  Plot bins = plot_of({tones(), half});
  EXPECT_EQ(bins.n(), 64);
  EXPECT_EQ(bins.traces[1].step, 1);
  EXPECT_EQ(point_x(bins.view_of(1), 16, 84), 26);
  EXPECT_EQ(bins.at(50, 84), (std::vector<long>{40, -1}));  // past the short frame's end
  Plot hz = plot_of({tones(), half}, Mode::normalised, 6400);
  EXPECT_EQ(hz.traces[1].step, 2);
  EXPECT_EQ(hz.hz_per_bin(0), 50);
  EXPECT_EQ(hz.hz_per_bin(1), 100);
  EXPECT_EQ(point_x(hz.view_of(1), 16, 84), 42);
  EXPECT_EQ(hz.at(50, 84), (std::vector<long>{40, 20}));
}

TEST(Plot, ThePeakOfTheShownRangeSkipsWhatIsNotFinite) {
  auto v = tones();
  v[2 * 50] = INFINITY;
  v[2 * 20] = NAN;
  Plot p = plot_of({v});
  EXPECT_FALSE(p.peak());
  p.mark = true;
  EXPECT_EQ(p.peak(), (Spot{0, 40}));
  p.view = zoom_middle(zoom_middle(p.view, 0.5), 0.5);  // points 24 to 40
  p.view = step(p.view, -8);                            // 8 to 24
  EXPECT_EQ(p.peak(), (Spot{0, 8}));
  p.view = whole_view(64, true);  // the DC value is not shown
  EXPECT_EQ(p.peak(), (Spot{0, 40}));
  EXPECT_EQ(p.count_inf(), 1);
  EXPECT_EQ(p.count_nan(), 1);
  EXPECT_EQ(notes(p), "  (1 inf, 1 NaN)");
}

TEST(Plot, AFrameReadAgainKeepsTheViewWhileItsLengthStays) {
  Plot p = plot_of({tones()});
  p.view = zoom_middle(p.view, 0.5);
  View zoomed = p.view;
  auto louder = tones();
  louder[20] = 100;
  p.take(0, louder);
  EXPECT_EQ(p.view, zoomed);
  EXPECT_EQ(rows(p)[10], 266);
  p.view = with_log(p.view, true);
  p.take(0, std::vector<float>(64, 1));
  EXPECT_EQ(p.view, whole_view(32, true));
}

TEST(Plot, NothingFiniteAndEmpty) {
  EXPECT_TRUE(plot_of({{NAN, 0, NAN, NAN}}).nothing_finite());
  EXPECT_TRUE(plot_of({{INFINITY, 0, NAN, 0}}).nothing_finite());
  EXPECT_FALSE(plot_of({{0, 0, NAN, 0}}).nothing_finite());
  EXPECT_FALSE(plot_of({{}}).nothing_finite());
  EXPECT_EQ(notes(plot_of({{}})), "  (empty frame)");
  EXPECT_EQ(notes(plot_of({{NAN, 0, NAN, NAN}})), "  (no finite value)  (2 NaN)");
  EXPECT_EQ(notes(plot_of({tones(), {1}})), "  (f1.fft: empty frame)");
}

TEST(Plot, TheWheelKeepsThePointUnderThePointer) {
  // A tone at 12,345 Hz in 1,048,576 values at 48 kHz, under column 300 of
  // 1,280: 13 steps in, it is still there.
  int n = 524288;
  std::vector<float> v(std::size_t(2 * n), 1e-4f);
  long k = std::lround(12345 / (48000.0 / (2 * n)));
  v[std::size_t(2 * k)] = 1;
  Plot p = plot_of({v}, Mode::normalised, 48000);
  int x = int(std::ceil(point_x(p.view, double(k), 1280) - 0.5));
  ASSERT_EQ(p.at(x, 1280)[0], k);
  for (int i = 0; i < 13; i++) {
    p.zoom_at(0.5, x, 1280);
    EXPECT_EQ(p.at(x, 1280)[0], k) << i;
  }
  EXPECT_NEAR(point_x(p.view, double(k), 1280), x, 1e-6);
  EXPECT_EQ(p.view.span, 64);  // 524,288 / 2^13
}

}  // namespace

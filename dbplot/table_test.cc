#include "table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Plot plot_of(std::vector<std::vector<float>> frames, double rate, std::vector<std::string> paths) {
  Plot p;
  p.rate = rate;
  std::vector<Trace> t;
  for (std::size_t j = 0; j < frames.size(); j++) t.push_back({paths[j], std::move(frames[j]), {}, {}, 1, {}});
  p.take(std::move(t));
  return p;
}

TEST(Table, TheShownRangeLevelByLevel) {
  // Powers 1, 0.5, 0 and NaN; 8 values at 800 Hz, 100 Hz a bin.
  std::vector<float> a{1, 0, 0.5f, 0.5f, 0, 0, NAN, 0};
  Plot p = plot_of({a}, 800, {"a.fft"});
  // The shortest number that reads back as the same float.
  EXPECT_EQ(std::stof("-3.0103"), p.traces[0].levels[1]);
  EXPECT_EQ(csv_table(p), "bin,Hz,a.fft\n0,0,0\n1,100,-3.0103\n2,200,-inf\n3,300,NaN\n");
  // Zoomed: the shown points only; without a rate, no Hz.
  Plot q = plot_of({std::vector<float>(64, 1)}, 0, {"x,\"y\".fft"});
  q.view = show_range(q.view, 10, 26);
  std::string t = csv_table(q);
  EXPECT_TRUE(t.starts_with("bin,\"x,\"\"y\"\".fft\"\n10,0\n11,0\n")) << t;
  EXPECT_TRUE(t.ends_with("\n26,0\n")) << t;
}

TEST(Table, FramesTogether) {
  // Every point at power 1 but b's bin 1 at -20 dB.
  std::vector<float> a(16, 0), b(8, 0);
  for (std::size_t i = 0; i < 16; i += 2) a[i] = 1;
  for (std::size_t i = 0; i < 8; i += 2) b[i] = 1;
  b[2] = 0.1f;
  // The bin axis: the shorter frame ends at its last bin.
  std::string bins = csv_table(plot_of({a, b}, 0, {"a", "b"}));
  EXPECT_EQ(bins, "bin,a,b\n0,0,0\n1,0,-20\n2,0,0\n3,0,0\n4,0,\n5,0,\n6,0,\n7,0,\n");
  // The frequency axis: its bins where they stand, or the nearest.
  std::string hz = csv_table(plot_of({a, b}, 1600, {"a", "b"}));
  EXPECT_TRUE(hz.starts_with("bin,Hz,a,b\n0,0,0,0\n1,100,0,-20\n2,200,0,-20\n3,300,0,0\n")) << hz;
}

}  // namespace

#include "axis.h"

#include <gtest/gtest.h>

#include "labels.h"

namespace {

std::vector<double> at(const std::vector<Tick>& t) {
  std::vector<double> v;
  for (auto& x : t) v.push_back(x.at);
  return v;
}
std::vector<std::string> text(const std::vector<Tick>& t) {
  std::vector<std::string> v;
  for (auto& x : t) v.push_back(x.text);
  return v;
}

TEST(Axis, VerticalLinesStayWhereTheyAreAndNameWhatTheyShow) {
  View v = whole_view(1000);
  EXPECT_EQ(at(vertical_ticks(v, 0)), (std::vector<double>{10, 135, 260, 385, 510, 635, 760, 885, 1010}));
  EXPECT_EQ(text(vertical_ticks(v, 0)),
            (std::vector<std::string>{"0", "125", "250", "375", "500", "625", "750", "875", "1000"}));
  EXPECT_EQ(at(vertical_ticks(whole_view(100), 0)), (std::vector<double>{10, 22, 35, 47, 60, 72, 85, 97, 110}));
  // In Hz: 1000 points of a 2000-value frame at 8 kHz, 4 Hz a bin.
  EXPECT_EQ(text(vertical_ticks(v, 4)),
            (std::vector<std::string>{"0", "500", "1000", "1500", "2000", "2500", "3000", "3500", "4000"}));
  // Zoomed to points 250 to 375: the same lines, other points.
  View in = zoom_middle(zoom_middle(zoom_middle(v, 0.5), 0.5), 0.5);
  in = step(in, -3);
  ASSERT_EQ(in.first, 390.625);
  EXPECT_EQ(at(vertical_ticks(in, 0)), at(vertical_ticks(v, 0)));
  EXPECT_EQ(text(vertical_ticks(in, 0)).front(), "391");
  EXPECT_EQ(text(vertical_ticks(in, 0)).back(), "516");
  EXPECT_EQ(text(vertical_ticks(in, 4)).front(), "1562");
}

TEST(Axis, DecadesOnTheLogarithmicAxis) {
  View v = whole_view(1024, true);
  EXPECT_EQ(text(vertical_ticks(v, 0)), (std::vector<std::string>{"1", "10", "100", "1000"}));
  EXPECT_DOUBLE_EQ(vertical_ticks(v, 0)[0].at, 10);
  EXPECT_NEAR(vertical_ticks(v, 0)[2].at, 10 + 1024 * std::log(100.0) / std::log(1024.0), 1e-9);
  // 44.1 kHz over 2048 values: 21.5 Hz to 22 kHz.
  EXPECT_EQ(text(vertical_ticks(v, 44100.0 / 2048)), (std::vector<std::string>{"100", "1000", "10000"}));
  // Within a decade, its multiples too.
  View in = with_log(zoom_middle(zoom_middle(whole_view(1024), 0.5), 0.5), true);  // 384 to 640
  EXPECT_EQ(text(vertical_ticks(in, 0)), (std::vector<std::string>{"400", "500", "600"}));
}

TEST(Axis, LevelLines) {
  EXPECT_EQ(at(level_ticks({})), (std::vector<double>{10, 74, 138, 202, 266}));
  EXPECT_EQ(text(level_ticks({})), (std::vector<std::string>{"-60", "-45", "-30", "-15", "0 dB"}));
  EXPECT_EQ(text(level_ticks({20, 100})), (std::vector<std::string>{"-80", "-55", "-30", "-5", "20 dB"}));
  EXPECT_EQ(text(level_ticks({-15, 20})), (std::vector<std::string>{"-35", "-30", "-25", "-20", "-15 dB"}));
}

TEST(Labels, BesideTheirLinesAndClearOfEachOther) {
  Glyphs g{6, 11, 2};
  View v = whole_view(1024);
  auto labels = place_labels(vertical_ticks(v, 0), level_ticks({}), 1024, 1044, 276, g);
  auto find = [&](const std::string& s) {
    for (auto& l : labels)
      if (l.text == s) return std::pair{l.x, l.y};
    return std::pair{-1, -1};
  };
  // Levels at the left above their lines, the top one beneath it.
  EXPECT_EQ(find("-45"), (std::pair{13, 79}));
  EXPECT_EQ(find("0 dB"), (std::pair{13, 252}));
  EXPECT_EQ(find("-60"), (std::pair{13, 15}));
  // Points at the top right of their lines; bin 0 a row down, clear of
  // 0 dB; the last left of its line.
  EXPECT_EQ(find("128"), (std::pair{141, 252}));
  EXPECT_EQ(find("0"), (std::pair{13, 238}));
  EXPECT_EQ(find("1024"), (std::pair{1034 - 3 - 24, 252}));
  // A narrow plot leaves out what does not fit.
  auto narrow = place_labels(vertical_ticks(whole_view(16), 0), level_ticks({}), 16, 36, 276, g);
  for (std::size_t i = 0; i < narrow.size(); i++) {
    EXPECT_GE(narrow[i].x, 10);
    EXPECT_LE(narrow[i].x + 6 * int(narrow[i].text.size()), 27);
  }
}

}  // namespace

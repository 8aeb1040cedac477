#include "axis.h"

#include <gtest/gtest.h>

#include <cmath>

#include "labels.h"

namespace {

std::vector<double> at(const std::vector<Tick>& t) {
  std::vector<double> v;
  for (auto& x : t) v.push_back(x.at);
  return v;
}
std::vector<std::string> text(const std::vector<Tick>& t, bool minor = true) {
  std::vector<std::string> v;
  for (auto& x : t)
    if (minor || !x.minor) v.push_back(x.text);
  return v;
}

const Units bins{}, hz4{4}, cd{44100.0 / 2048};

TEST(Axis, TheDefaultViewsLinesStandAtEighths) {
  View v = whole_view(1000);
  EXPECT_EQ(at(vertical_ticks(v, bins, 1020, true)), (std::vector<double>{10, 135, 260, 385, 510, 635, 760, 885, 1010}));
  EXPECT_EQ(text(vertical_ticks(v, bins, 1020, true)),
            (std::vector<std::string>{"0", "125", "250", "375", "500", "625", "750", "875", "1000"}));
  EXPECT_EQ(at(vertical_ticks(whole_view(100), bins, 120, true)),
            (std::vector<double>{10, 22, 35, 47, 60, 72, 85, 97, 110}));
  // Margins of 10 pixels in any width: 65,536 points in 1,280 pixels.
  auto wide = vertical_ticks(whole_view(65536), bins, 1280, true);
  EXPECT_EQ(wide.front().at, 10);
  EXPECT_EQ(wide.back().at, 1270);
  EXPECT_EQ(wide[4].at, 640);
}

TEST(Axis, OtherViewsHaveRoundValues) {
  // 44.1 kHz over 2048 values, 1024 points: every 2 kHz, not 2756, 5512.
  auto cd_ticks = vertical_ticks(whole_view(1024), cd, 1044, false);
  EXPECT_EQ(text(cd_ticks), (std::vector<std::string>{"0", "2 kHz", "4 kHz", "6 kHz", "8 kHz", "10 kHz", "12 kHz",
                                                      "14 kHz", "16 kHz", "18 kHz", "20 kHz", "22 kHz"}));
  EXPECT_NEAR(cd_ticks[1].at, 10 + 2000 / (44100.0 / 2048), 1e-9);
  // Zoomed to points 250 to 375 of 1000: bins every 10, 80 pixels apart.
  View in = show_range(whole_view(1000), 250, 375);
  EXPECT_EQ(text(vertical_ticks(in, bins, 1020, false)),
            (std::vector<std::string>{"250", "260", "270", "280", "290", "300", "310", "320", "330", "340", "350",
                                      "360", "370"}));
  // Hz below and above 1 kHz, fractions where the range asks.
  EXPECT_EQ(text(vertical_ticks(show_range(whole_view(1000), 100, 160), hz4, 1020, false)).front(), "400 Hz");
  EXPECT_EQ(text(vertical_ticks(show_range(whole_view(1000), 250, 400), hz4, 1020, false)).front(), "1000 Hz");
  EXPECT_EQ(text(vertical_ticks(show_range(whole_view(1000), 250, 750), hz4, 1020, false)).front(), "1.0 kHz");
  EXPECT_EQ(text(vertical_ticks(show_range(whole_view(100000), 1000, 1016), Units{0.01}, 1020, false)).front(),
            "10.00 Hz");
  EXPECT_EQ(text(vertical_ticks(show_range(whole_view(100000), 1000, 1016), Units{0.01}, 1020, false))[1],
            "10.02 Hz");
}

TEST(Axis, TheLogarithmicAxisAlwaysHasTwoLabelledLines) {
  View v = whole_view(1024, true);
  EXPECT_EQ(text(vertical_ticks(v, bins, 1044, false), false), (std::vector<std::string>{"1", "10", "100", "1000"}));
  EXPECT_EQ(text(vertical_ticks(v, bins, 1044, false)),
            (std::vector<std::string>{"1", "2", "5", "10", "20", "50", "100", "200", "500", "1000"}));
  EXPECT_DOUBLE_EQ(vertical_ticks(v, bins, 1044, false)[0].at, 10);
  EXPECT_NEAR(vertical_ticks(v, bins, 1044, false)[6].at, 10 + 1024 * std::log(100.0) / std::log(1024.0), 1e-9);
  // 44.1 kHz: 21.5 Hz to 22 kHz.
  EXPECT_EQ(text(vertical_ticks(v, cd, 1044, false), false), (std::vector<std::string>{"100 Hz", "1 kHz", "10 kHz"}));
  // 1,031 to 1,652 Hz at 48 kHz and 1,048,576 values: inside one decade,
  // lines every 50 Hz, every one labelled.
  double hz = 48000.0 / 1048576;
  View in = show_range(whole_view(524288, true), 1031 / hz, 1652 / hz);
  auto ticks = vertical_ticks(in, Units{hz}, 1044, false);
  EXPECT_EQ(text(ticks, false), (std::vector<std::string>{"1050 Hz", "1100 Hz", "1150 Hz", "1200 Hz", "1250 Hz",
                                                         "1300 Hz", "1350 Hz", "1400 Hz", "1450 Hz", "1500 Hz",
                                                         "1550 Hz", "1600 Hz", "1650 Hz"}));
  // Less than a decade at the top: 200 to 1024 bins.
  EXPECT_GE(text(vertical_ticks(show_range(whole_view(1024, true), 200, 1024), bins, 1044, false), false).size(), 2u);
}

TEST(Axis, LevelLines) {
  EXPECT_EQ(at(level_ticks({}, bins, true)), (std::vector<double>{10, 74, 138, 202, 266}));
  EXPECT_EQ(text(level_ticks({}, bins, true)), (std::vector<std::string>{"-60", "-45", "-30", "-15", "0 dB"}));
  EXPECT_EQ(text(level_ticks({20, 100}, bins, true)), (std::vector<std::string>{"-80", "-55", "-30", "-5", "20 dB"}));
  // Round steps: 5, 10 or 20 dB as the depth asks.
  struct {
    Range r;
    std::vector<std::string> want;
  } cases[] = {
      {{}, {"-60", "-50", "-40", "-30", "-20", "-10", "0 dB"}},
      {{0, 20}, {"-20", "-15", "-10", "-5", "0 dB"}},
      {{0, 40}, {"-40", "-30", "-20", "-10", "0 dB"}},
      {{0, 80}, {"-80", "-60", "-40", "-20", "0 dB"}},
      {{0, 140}, {"-140", "-120", "-100", "-80", "-60", "-40", "-20", "0 dB"}},
      {{-15, 60}, {"-70", "-60", "-50", "-40", "-30", "-20 dB"}},
      {{15, 60}, {"-40", "-30", "-20", "-10", "0", "10 dB"}},
  };
  for (auto& c : cases) EXPECT_EQ(text(level_ticks(c.r, bins, false)), c.want) << c.r.top << " " << c.r.depth;
  EXPECT_EQ(text(level_ticks({}, Units{0, "dBFS"}, false)).back(), "0 dBFS");
  // A line on a level's row, as the data draws it.
  EXPECT_EQ(level_ticks({}, bins, false)[1].at, 10 + 42);  // -50 dB: 42.67 units up
}

TEST(Labels, BesideTheirLinesAndClearOfEachOther) {
  Glyphs g{6, 11, 2};
  View v = whole_view(1024);
  Mask none{1044, 276, std::vector<bool>(1044 * 276)};
  auto labels = place_labels(vertical_ticks(v, bins, 1044, true), level_ticks({}, bins, true), 1044, 276, g, none);
  auto find = [&](const std::vector<Label>& ls, const std::string& s) {
    for (auto& l : ls)
      if (l.text == s) return std::pair{l.x, l.y};
    return std::pair{-1, -1};
  };
  // Levels at the left above their lines, the top one beneath it.
  EXPECT_EQ(find(labels, "-45"), (std::pair{13, 79}));
  EXPECT_EQ(find(labels, "0 dB"), (std::pair{13, 252}));
  EXPECT_EQ(find(labels, "-60"), (std::pair{13, 15}));
  // Points at the top right of their lines; bin 0 a row down, clear of
  // 0 dB; the last left of its line.
  EXPECT_EQ(find(labels, "128"), (std::pair{141, 252}));
  EXPECT_EQ(find(labels, "0"), (std::pair{13, 238}));
  EXPECT_EQ(find(labels, "1024"), (std::pair{1034 - 3 - 24, 252}));
  // A narrow plot leaves out what does not fit.
  Mask small{36, 276, std::vector<bool>(36 * 276)};
  auto narrow = place_labels(vertical_ticks(whole_view(16), bins, 36, true), level_ticks({}, bins, true), 36, 276, g, small);
  for (std::size_t i = 0; i < narrow.size(); i++) {
    EXPECT_GE(narrow[i].x, 10);
    EXPECT_LE(narrow[i].x + 6 * int(narrow[i].text.size()), 27);
  }

  // Data along the left of the -45 line and over the top of line 128:
  // the one goes to the right end, the other to the bottom.
  Mask data = none;
  for (int x = 10; x < 200; x++)
    for (int y = 70; y < 100; y++) data.on[std::size_t(y * 1044 + x)] = true;
  for (int y = 230; y < 266; y++)
    for (int x = 130; x < 180; x++) data.on[std::size_t(y * 1044 + x)] = true;
  auto moved = place_labels(vertical_ticks(v, bins, 1044, true), level_ticks({}, bins, true), 1044, 276, g, data);
  EXPECT_EQ(find(moved, "-45"), (std::pair{1034 - 3 - 18, 79}));
  EXPECT_EQ(find(moved, "128"), (std::pair{141, 15}));
  for (auto& l : moved) EXPECT_FALSE(l.ground) << l.text;
  // Data everywhere along a line: on a white ground where it hides least.
  for (int x = 10; x < 1034; x++)
    for (int y = 70; y < 100; y++) data.on[std::size_t(y * 1044 + x)] = x != 500 && x != 501;
  auto grounded = place_labels({}, level_ticks({}, bins, true), 1044, 276, g, data);
  EXPECT_EQ(find(grounded, "-45"), (std::pair{487, 79}));  // the first place over the gap
  for (auto& l : grounded) EXPECT_EQ(l.ground, l.text == "-45") << l.text;
}

}  // namespace

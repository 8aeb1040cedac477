// dbplot end to end: its messages, and its plot read back from a real window
// on a private Xvfb server drawn by Mesa's software renderer.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <limits>
#include <set>
#include <thread>

#include "testkit.h"
// After GoogleTest: Xlib's macros would rename its words.
#include "xsession.h"
#include <X11/Xutil.h>
#include <X11/keysym.h>

using namespace testkit;

namespace {

const float inf = std::numeric_limits<float>::infinity();
const int height = 276;
const std::uint32_t white = 0xffffff, grey = 0xbfbfbf, label = 0x707070, red = 0xff0000;
const std::string exe = bin_dir() + "/dbplot";

std::string usage(const std::string& name) {
  return "useage: " + name + " <-a> filein.fft\n"
         "        Displays Mag. Spectrum in GL/XWindow\n"
         "        -a causes absolute (non-normalized) display\n";
}

Start plot_of(std::vector<std::string> args) {
  Start s;
  s.argv = args;
  s.argv.insert(s.argv.begin(), exe);
  return s;
}

// Frames of 1024 points in 8 runs of 128 at the given powers: a run's
// middle column shows its level clear of every vertical grid line.
std::string runs(const std::vector<float>& powers, float nyquist = 0) {
  std::vector<float> v{std::sqrt(powers[0]), nyquist};
  for (int k = 1; k < 1024; k++) {
    float p = powers[std::size_t(k / 128)];
    // Powers that are no square of a float as sums of two squares.
    if (p == 2e6f) v.insert(v.end(), {1000, 1000});
    else if (p == 5e5f) v.insert(v.end(), {500, 500});
    else if (p == 2e5f) v.insert(v.end(), {200, 400});
    else v.insert(v.end(), {std::sqrt(p), 0});
  }
  return be(v);
}
const std::vector<float> levels8{4, 2e6, 1e6, 5e5, 2e5, 3, 1, 2};
// What the title reads of point k of that frame, normalised.
std::string readout8(int k) {
  const char* db[] = {"-57.0", "0.0", "-3.0", "-6.0", "-10.0", "-58.2", "-63.0", "-60.0"};
  return (k ? "  bin " + std::to_string(k) : std::string("  DC")) + "  " + db[k / 128] + " dB";
}
int run_column(int j) { return 10 + 128 * j + 64; }

// A frame of n points, all zero but the given powers.
std::string peaks(int n, const std::vector<std::pair<int, float>>& at, float rest = 0) {
  std::vector<float> v(std::size_t(2 * n), std::sqrt(rest));
  for (int k = 1; k < n; k++) v[std::size_t(2 * k + 1)] = 0;
  v[1] = 0;
  for (auto [k, power] : at) v[std::size_t(k ? 2 * k : 0)] = std::sqrt(power);
  return be(v);
}

// Rows from `from` to `to`.
std::set<int> span(int from, int to) {
  std::set<int> s;
  for (int y = from; y <= to; y++) s.insert(y);
  return s;
}

// The rows a data point at row y blackens, two pixels of line; none above
// the window.
std::set<int> at_row(int y) {
  std::set<int> s;
  for (int r : {y - 1, y})
    if (r < height) s.insert(r);
  return s;
}

// Pixels a line two pixels wide covers across, centred at x in window
// pixels: the two whose centres lie within one pixel of it, in a window
// `size` pixels across.
std::set<int> line_pixels(double x, int size) {
  std::set<int> s;
  for (int c = int(std::ceil(x - 1.5)); c < x + 0.5; c++)
    if (c >= 0 && c < size) s.insert(c);
  return s;
}

// Window x of point k of n in a window w wide: margins of 10 pixels.
double point_x(double k, int n, int w) { return 10 + k * (w - 20) / n; }

// The grid of a plot of n points in a window w by h, pixel by pixel: across
// between margins of 10 pixels, up the projection of 276 units stretched
// to the window. Its vertical lines at the points floor(n·i / 8), from row
// 10 to 266; its horizontal ones at 10 + 64·i from 10 to w - 10.
std::vector<bool> grid_of(int n, int w, int h) {
  double sy = double(h) / height;
  std::vector<bool> on(std::size_t(w) * std::size_t(h));
  auto set = [&](int x, int y) { on[std::size_t(y) * std::size_t(w) + std::size_t(x)] = true; };
  for (int i = 0; i <= 8; i++)
    for (int x : line_pixels(point_x(double(std::int64_t(n) * i / 8), n, w), w))
      for (int y = int(std::ceil(10 * sy - 0.5)); y < 266 * sy - 0.5; y++) set(x, y);
  for (int gy : {10, 74, 138, 202, 266})
    for (int y : line_pixels(gy * sy, h))
      for (int x = 10; x < w - 10; x++) set(x, y);
  return on;
}

// Every grey pixel lies on the grid, and every pixel of the grid is grey
// unless the data line or a label lies over it.
void expect_grid(const Picture& p, int n) {
  auto grid = grid_of(n, p.w, p.h);
  int wrong = 0;
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      bool on = grid[std::size_t(y) * std::size_t(p.w) + std::size_t(x)], is_grey = p.at(x, y) == grey;
      bool covered = p.at(x, y) == 0 || p.at(x, y) == label;
      if (is_grey != (on && !covered) && wrong++ < 10)
        ADD_FAILURE() << "(" << x << ", " << y << ") " << (is_grey ? "grey off the grid" : "grid not grey");
    }
}

// A label reads `text` with the left end of its baseline at (x, y): its
// pixels, and no others of its colour around them, are those the server's
// font `fixed` draws.
void expect_label(const Picture& p, Display* d, const std::string& text, int x, int y,
                  std::uint32_t colour = label) {
  std::set<std::pair<int, int>> want, got;
  for (auto [dx, dy] : glyph_pixels(d, text)) want.insert({x + dx, y + dy});
  for (int py = y - 3; py < y + 12; py++)
    for (int px = x - 1; px < x + 6 * int(text.size()) + 1; px++)
      if (px >= 0 && py >= 0 && px < p.w && py < p.h && p.at(px, py) == colour) got.insert({px, py});
  EXPECT_FALSE(want.empty());
  EXPECT_EQ(got, want) << "label " << text << " at " << x << ", " << y;
}

// Where the label `text` stands in the picture: the left ends of the
// baselines at which its pixels are all there, in the labels' colour.
std::vector<std::pair<int, int>> find_label(const Picture& p, Display* d, const std::string& text,
                                            std::uint32_t colour = label) {
  auto glyphs = glyph_pixels(d, text);
  std::vector<std::pair<int, int>> found;
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      bool all = !glyphs.empty();
      for (auto [dx, dy] : glyphs)
        if (!(all = all && p.at(x + dx, y + dy) == colour)) break;
      if (all) found.push_back({x, y});
    }
  return found;
}

// A PNG file's pixels.
Picture png_picture(const std::string& path) {
  std::string size = sh("identify -format '%w %h' " + path).out;
  Picture png{};
  if (std::sscanf(size.c_str(), "%d %d", &png.w, &png.h) != 2) ADD_FAILURE() << path << ": " << size;
  std::string rgb = sh("convert " + path + " rgb:-").out;
  EXPECT_EQ(rgb.size(), std::size_t(png.w) * std::size_t(png.h) * 3);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    png.px.push_back(std::uint32_t(std::uint8_t(rgb[i])) << 16 | std::uint32_t(std::uint8_t(rgb[i + 1])) << 8 |
                     std::uint8_t(rgb[i + 2]));
  return png;
}

// The picture without its top `rows`: a saved plot without its caption.
Picture below(const Picture& p, int rows) {
  Picture b{p.w, std::max(0, p.h - rows), {}};
  if (p.px.size() >= std::size_t(p.w) * std::size_t(rows)) b.px.assign(p.px.begin() + std::ptrdiff_t(p.w) * rows, p.px.end());
  return b;
}

// A saved picture's caption reads `lines` in black, one a line of 15 rows
// from 4 rows below its top, 4 pixels in.
void expect_caption(const Picture& png, Display* d, const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); i++)
    expect_label(png, d, lines[i], 4, png.h - 1 - (4 + 15 * int(i)) - 11, 0);
}

class Dbplot : public TempDir {
 protected:
  std::set<std::string> files() const {
    std::set<std::string> s;
    for (auto& e : std::filesystem::directory_iterator(dir_)) s.insert(e.path().filename());
    return s;
  }
};

// One X server for the test's plots.
class DbplotWindow : public Dbplot {
 protected:
  static void SetUpTestSuite() { x_ = new Xvfb; }
  static void TearDownTestSuite() { delete x_; }
  void SetUp() override {
    Dbplot::SetUp();
    ASSERT_EQ(x_->error, "");
    // The pointer where a fresh server has it, off the plots' windows,
    // whatever the last test did with it.
    Display* d = XOpenDisplay(x_->display.c_str());
    ASSERT_TRUE(d);
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, DisplayWidth(d, 0) / 2, DisplayHeight(d, 0) / 2);
    XCloseDisplay(d);
  }
  // A plot running, its first picture taken, or the test failed.
  std::unique_ptr<Session> open(const std::vector<std::string>& args, Start s = {}) {
    s.argv = plot_of(args).argv;
    auto session = std::make_unique<Session>(x_->display, s);
    EXPECT_EQ(session->error, "");
    EXPECT_EQ(session->line, "1\n");
    return session;
  }
  // The plot's picture once it shows, or an empty one and a failure.
  Picture shot(const std::vector<std::string>& args) {
    auto s = open(args);
    auto pic = s->picture();
    EXPECT_TRUE(pic) << s->error;
    EXPECT_TRUE(s->proc.running()) << "dbplot ended by itself";
    return pic ? *pic : Picture{};
  }
  static Xvfb* x_;
};
Xvfb* DbplotWindow::x_;

// The window's picture once it shows a whole one, or (after a failure) an
// empty one, whose every pixel reads as no colour.
Picture take(Session& s, int w = 0, int h = 0) {
  auto pic = s.picture(w, h);
  if (!pic) ADD_FAILURE() << s.error;
  return pic ? *pic : Picture{};
}
// Whether the window comes to show `want` within 10 s: after an event
// whose answer the title does not tell.
bool shows(Session& s, const Picture& want) {
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10); std::chrono::steady_clock::now() < end;)
    if (auto p = s.picture(); p && *p == want) return true;
  return false;
}
// The same once it shows another than `from`.
Picture take_after(Session& s, const Picture& from) {
  auto pic = s.picture_after(from);
  if (!pic) ADD_FAILURE() << s.error;
  return pic ? *pic : Picture{};
}

TEST_F(Dbplot, UsageHelpVersionAndOpenFailures) {
  std::string deep = p(std::string(300, 'd') + "/" + std::string(300, 'f') + ".fft");
  struct {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {{}, usage(exe), 1},
      {{"-a", p("a.fft"), p("b.fft")}, "Can't open input file " + p("a.fft") + "\n", 1},  // two frames together
      {{"-r", "0", p("a.fft")}, "-r wants a sample rate in Hz, got '0'\n" + usage(exe), 1},
      {{"-r", "48k", p("a.fft")}, "-r wants a sample rate in Hz, got '48k'\n" + usage(exe), 1},
      {{"-r", "44100", "-a"}, "a path is wanted after the options\n" + usage(exe), 1},
      {{"-r", "48000"}, "a path is wanted after -r 48000\n" + usage(exe), 1},  // no file 48000
      {{"-q", p("a.fft"), p("b.fft")}, "unknown option -q\n" + usage(exe), 1},
      {{"-r", p("f.fft")}, "Can't open input file " + p("f.fft") + "\n", 1},  // two words: a flag word
      {{"--version"}, "dbplot 1.0.0\n", 0},
      {{p("missing.fft")}, "Can't open input file " + p("missing.fft") + "\n", 1},
      {{"-a", dir_}, "Can't open input file " + dir_ + "\n", 1},
      {{p("g.fft"), p("f.fft")}, "Can't open input file " + p("f.fft") + "\n", 1},  // the flag word is any word
      {{"-a", "-r", "44100", p("f.fft")}, "Can't open input file " + p("f.fft") + "\n", 1},
      {{deep}, "Can't open input file " + deep + "\n", 1},
  };
  for (auto& c : cases) {
    auto r = run(exe, c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
  }
  auto help = run(exe, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with(usage(exe))) << help.out;
  for (const char* line : {"        -r RATE", "        -o OUT.png", "\n  Left, Right    pan by an eighth", "\n  h, ?  "})
    EXPECT_NE(help.out.find(line), std::string::npos) << line;
}

TEST_F(Dbplot, NoDisplayOrNoVisualIsAMessageNotACrash) {
  write_file(p("f.fft"), be({1, 2, 3, 4}));
  int free = 4000;
  while (exists("/tmp/.X11-unix/X" + std::to_string(free)) || exists("/tmp/.X" + std::to_string(free) + "-lock"))
    free++;
  std::string none = ":";
  none += std::to_string(free);
  auto r = sh("DISPLAY=" + none + " exec dbplot " + p("f.fft"));
  EXPECT_EQ(r.out, "Can't open display " + none + "\n");
  EXPECT_EQ(r.status, 1);
  for (std::string how : {"unset DISPLAY", "DISPLAY="}) {
    r = sh(how + "; exec dbplot " + p("f.fft"));
    EXPECT_EQ(r.out, "Can't open display (DISPLAY is not set)\n") << how;
    EXPECT_EQ(r.status, 1);
  }

  Xvfb bare({"-extension", "GLX"});
  ASSERT_EQ(bare.error, "");
  r = sh("DISPLAY=" + bare.display + " exec dbplot " + p("f.fft"));
  EXPECT_EQ(r.out, "Can't find a double-buffered RGBA visual\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(DbplotWindow, WindowSizeAndGreyGridUnderTheData) {
  // An all-zero frame in absolute mode: the data line lies on the bottom
  // grid line, black over grey.
  // Frames of fewer than 380 points get a window 400 pixels wide, so that
  // their labels fit in one row.
  struct {
    std::size_t length;
    int w;
    std::vector<int> x;  // the vertical grid lines
  } cases[] = {
      {2000, 1020, {10, 135, 260, 385, 510, 635, 760, 885, 1010}},
      {800, 420, {10, 60, 110, 160, 210, 260, 310, 360, 410}},
      {200, 400, {10, 55, 105, 150, 200, 245, 295, 340, 390}},
      {17, 400, {10, 57, 105, 152, 200, 247, 295, 342, 390}},
      {2, 400, {10, 10, 10, 10, 10, 10, 10, 10, 390}},
      {1, 400, {}},  // no point, no picture
      {0, 400, {}},
  };
  for (auto& c : cases) {
    int n = int(c.length / 2);
    SCOPED_TRACE("n = " + std::to_string(n));
    write_file(p("f.fft"), be(std::vector<float>(c.length, 0)));
    auto s = open({"-a", p("f.fft")});
    Picture pic = take(*s);
    ASSERT_EQ(pic.w, c.w);
    ASSERT_EQ(pic.h, height);
    EXPECT_EQ(s->name(), p("f.fft") + (n == 0 ? "  (empty frame)" : ""));
    if (n == 0) {
      EXPECT_EQ(pic.count(white, 0, 0, pic.w, pic.h), pic.w * pic.h);
      continue;
    }
    expect_grid(pic, n);
    for (int x : c.x) EXPECT_EQ(pic.at(x, 100), grey) << x;
    // The data line from point 0 to point n - 1; a lone point is a dot.
    int last = int(std::ceil(point_x(n - 1, n, c.w) - 0.5)) - 1;
    for (int y = 0; y < height; y++) {
      std::set<int> want;
      if (y == 9 || y == 10) want = n > 1 ? span(10, last) : span(9, 10);
      EXPECT_EQ(pic.columns(y, 0), want) << "row " << y;
    }
  }
}

TEST_F(DbplotWindow, DataLineSitsAtItsScreenValue) {
  const float nan = NAN;
  const int gap = -1, mark = -2;
  struct {
    const char* mode;
    std::vector<float> powers;
    std::vector<int> y;  // of each run; past 276 it is clipped away
    std::string counts;
  } cases[] = {
      // The maximum on the top line, half power at 253, zero power on the
      // bottom line; a NaN (the maximum takes no notice of it) a gap.
      {"", {0, 2e6, 1e6, 5e5, 2e5, nan, 1, 2e6}, {10, 266, 253, 240, 223, gap, 10, 266}, "  (128 NaN)"},
      // An infinite power a mark of its own standing on the top line; the
      // others against the strongest finite one, as if it were not there.
      {"", {0, 2e6, 1e6, 5e5, 2e5, nan, 1, inf}, {10, 266, 253, 240, 223, gap, 10, mark}, "  (128 inf, 128 NaN)"},
      // 1e6 is 0 dB at this length (n = 1024), 2e6 lies above the plot.
      {"-a", {0, 2e6, 1e6, 5e5, 2e5, nan, 1, inf}, {10, 278, 266, 253, 236, gap, 10, mark}, "  (128 inf, 128 NaN)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.powers[7]));
    write_file(p("f.fft"), runs(c.powers));
    auto s = open({c.mode, p("f.fft")});
    Picture pic = take(*s);
    ASSERT_EQ(pic.w, 1044);
    for (int j = 0; j < 8; j++) {
      std::set<int> want = c.y[j] == gap ? std::set<int>{} : c.y[j] == mark ? span(258, 264) : at_row(c.y[j]);
      EXPECT_EQ(pic.rows(run_column(j)), want) << "run " << j;
    }
    s->pointer(run_column(7), 100);
    std::string want = p("f.fft") + c.counts + (c.powers[7] == inf ? "  bin 960  inf dB" : "  bin 960  0.0 dB");
    EXPECT_EQ(s->name_once(want), want);
    // The peak is the strongest finite point.
    s->pointer(640, 900);
    s->key(XK_p);
    want = p("f.fft") + c.counts + (c.mode[0] ? "  peak  bin 128  3.0 dB" : "  peak  bin 128  0.0 dB");
    EXPECT_EQ(s->name_once(want), want);
  }
}

TEST_F(DbplotWindow, AToneOnAGridLineIsDrawnBlackOverIt) {
  // Bin 128 of 1024 points stands on vertical grid line 1, at x = 138.
  write_file(p("f.fft"), peaks(1024, {{128, 1}}));
  Picture pic = shot({p("f.fft")});
  for (int y = 20; y < 250; y++) {
    EXPECT_TRUE(pic.black(137, y) && pic.black(138, y)) << y;
    EXPECT_EQ(pic.at(265, y), grey) << y;  // line 2, untouched
  }
}

TEST_F(DbplotWindow, FlagWordIsJudgedByItsSecondCharacter) {
  write_file(p("f.fft"), runs({0, 2e6, 1e6, 5e5, 2e5, 1, 1, 1}));
  struct {
    std::vector<std::string> args;
    int y;  // of the run at power 5e5: -3 dB absolutely, -6 dB of the maximum
  } cases[] = {
      {{"-a"}, 253}, {{"xa"}, 253}, {{"-b"}, 240}, {{"a"}, 240}, {{""}, 240}, {{}, 240}, {{"-a", "-r", "8000"}, 253},
  };
  for (auto& c : cases) {
    auto args = c.args;
    args.push_back(p("f.fft"));
    Picture pic = shot(args);
    ASSERT_EQ(pic.w, 1044);
    EXPECT_EQ(pic.rows(run_column(3)), at_row(c.y)) << "flag word '" << (args.size() > 1 ? args[0] : "") << "'";
  }
}

TEST_F(DbplotWindow, NyquistAndALoneLastValueChangeNothing) {
  write_file(p("f.fft"), runs(levels8));
  Picture want = shot({p("f.fft")});
  ASSERT_EQ(want.w, 1044);
  for (std::string variant : {runs(levels8, 1e30f), runs(levels8, inf), runs(levels8, NAN),
                              runs(levels8) + be({1e30f}), runs(levels8) + "\x7f\x7f\x7f"}) {
    write_file(p("f.fft"), variant);
    EXPECT_TRUE(shot({p("f.fft")}) == want) << variant.size();
  }
}

TEST_F(DbplotWindow, AllZeroAndAllNanFrames) {
  write_file(p("f.fft"), be(std::vector<float>(200, 0)));
  Picture normalised = shot({p("f.fft")}), absolute = shot({"-a", p("f.fft")});
  EXPECT_TRUE(normalised == absolute);
  EXPECT_EQ(normalised.rows(16), (std::set<int>{9, 10}));
  // Nothing finite to level by: the title says so; no line at all.
  write_file(p("f.fft"), be(std::vector<float>(200, NAN)));
  auto s = open({p("f.fft")});
  EXPECT_EQ(take(*s).count(0, 0, 0, 400, height), 0);
  std::string want = p("f.fft") + "  (no finite value)  (100 NaN)";
  EXPECT_EQ(s->name_once(want), want);
  s->pointer(int(point_x(40, 100, 400)), 100);
  want += "  bin 40  NaN";
  EXPECT_EQ(s->name_once(want), want);
}

TEST_F(DbplotWindow, ALongPathIsCutInTheTitleOnly) {
  std::string dir = p(std::string(250, 'd')), path = dir + "/" + std::string(250, 'f') + ".fft";
  ASSERT_GT(path.size(), 511u);
  mkdir(dir.c_str(), 0777);
  write_file(path, be({1, 2, 3, 4}));
  auto s = open({path});
  EXPECT_EQ(take(*s).w, 400);
  EXPECT_EQ(s->name(), path.substr(0, 511));
}

TEST_F(DbplotWindow, ResizeStretchesThePlot) {
  write_file(p("f.fft"), be(std::vector<float>(2000, 0)));  // the grid alone, data on the bottom line
  auto s = open({"-a", p("f.fft")});
  s->pointer(1270, 1000);  // off the window at every size
  Picture first = take(*s, 1020, height);
  for (auto [w, h] : {std::pair{700, 552}, {1200, 200}, {1020, height}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    s->resize(w, h);
    Picture pic = take(*s, w, h);
    expect_grid(pic, 1000);
    if (w == 1020 && h == height) {
      EXPECT_TRUE(pic == first);
    }
  }
}

TEST_F(DbplotWindow, WindowManagersAndSessionsKnowTheWindow) {
  write_file(p("f.fft"), runs(levels8));
  auto s = open({p("f.fft")});
  take(*s);
  EXPECT_EQ(s->text("WM_CLASS"), std::string("dbplot\0Dbplot\0", 14));
  EXPECT_EQ(s->cardinals("_NET_WM_PID"), std::vector<long>{s->proc.pid});
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(s->text("WM_CLIENT_MACHINE"), host);
  XSizeHints hints{};
  long supplied;
  ASSERT_TRUE(XGetWMNormalHints(s->d, s->window(), &hints, &supplied));
  EXPECT_EQ(hints.flags, PMinSize);  // no position: the window manager places it
  EXPECT_EQ(hints.min_width, 100);
  EXPECT_EQ(hints.min_height, 100);
}

TEST_F(DbplotWindow, TitleReadsOutThePointUnderThePointer) {
  // Run j holds points 128j to 128j + 127, from column 10 + 128j on; column
  // x shows the vertices at x and x + 1, points x - 10 and x - 9.
  write_file(p("f.fft"), runs(levels8));
  std::string path = p("f.fft");
  struct {
    std::vector<std::string> args;
    std::vector<std::pair<int, std::string>> at;  // column, title after the path
  } cases[] = {
      {{path},
       {{10, "  DC  -57.0 dB"},
        {137, "  bin 128  0.0 dB"},  // points 127 and 128: the stronger
        {202, "  bin 192  0.0 dB"},
        {458, "  bin 448  -6.0 dB"},
        {842, "  bin 832  -63.0 dB"},  // under the floor of the picture
        {9, ""},                       // the margins
        {1034, ""}}},
      {{"-a", path}, {{458, "  bin 448  -3.0 dB"}, {202, "  bin 192  3.0 dB"}, {1033, "  bin 1023  -57.0 dB"}}},
      // 8 kHz over 2048 values: 3.90625 Hz a bin.
      {{"-r", "8000", path}, {{202, "  bin 192  750.0 Hz  0.0 dB"}, {10, "  DC  -57.0 dB"}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto s = open(c.args);
    Picture before = take(*s);
    for (auto& [x, want] : c.at) {
      s->pointer(x, 100);
      EXPECT_EQ(s->name_once(path + want), path + want) << "x = " << x;
    }
    s->pointer(640, 900);  // off the window
    EXPECT_EQ(s->name_once(path), path);
    EXPECT_TRUE(s->picture() == before);
  }
}

TEST_F(DbplotWindow, AFittedPeakReadsAtItsBinAndZeroDb) {
  // 1,048,576 values on a screen 1,280 wide: some 410 points a column, the
  // rest at -80 dB, one at 0 dB and one at -20 dB a few points before it.
  int n = 524288;
  write_file(p("f.fft"), peaks(n, {{16385, 1}, {16300, 0.01f}}, 1e-8f));
  auto s = open({p("f.fft")});
  Picture pic = take(*s);
  ASSERT_EQ(pic.w, 1280);
  // The column whose run holds the peak, and the one left of it, show it.
  int c = int(std::ceil(point_x(16385, n, 1280) - 0.5));
  for (int x : {c - 1, c}) {
    EXPECT_TRUE(pic.black(x, 265)) << x;
    s->pointer(x, 100);
    std::string want = p("f.fft") + "  bin 16385  0.0 dB";
    EXPECT_EQ(s->name_once(want), want) << x;
  }
  EXPECT_FALSE(pic.black(c + 2, 265));
}

TEST_F(DbplotWindow, WheelZoomsDragPansHomeShowsTheWhole) {
  write_file(p("f.fft"), runs(levels8));
  auto s = open({p("f.fft")});
  Picture whole = take(*s);
  std::string name = p("f.fft");
  // Column 458 shows point 448; zoomed in twice as far around it, the plot
  // shows points 224 to 736, two columns a point.
  s->button(ButtonPress, Button4, 458);
  s->pointer(458, 100);
  EXPECT_EQ(s->name_once(name + "  bin 448  -6.0 dB"), name + "  bin 448  -6.0 dB");
  s->pointer(558, 100);
  EXPECT_EQ(s->name_once(name + "  bin 498  -6.0 dB"), name + "  bin 498  -6.0 dB");
  s->pointer(640, 900);  // the readout away
  EXPECT_EQ(s->name_once(name), name);
  Picture zoomed = take_after(*s, whole);
  // Run 3 (-6 dB, row 240) now ends at point 512, column 10 + 2 * 288.
  EXPECT_TRUE(zoomed.black(583, 240));
  EXPECT_FALSE(zoomed.black(588, 240));

  // Dragged 200 pixels left: points 324 on.
  s->drag(600, 400);
  s->pointer(458, 100);
  EXPECT_EQ(s->name_once(name + "  bin 548  -10.0 dB"), name + "  bin 548  -10.0 dB");
  int i = 0;
  for (KeySym home : {XK_Home, XK_0}) {
    SCOPED_TRACE(i);
    s->key(home);
    std::string want = name + "  bin " + std::to_string(548 + i) + "  -10.0 dB";
    s->pointer(558 + i++, 100);
    EXPECT_EQ(s->name_once(want), want);
    s->pointer(640, 900);
    EXPECT_TRUE(shows(*s, whole));
    s->button(ButtonPress, Button4, 300);
    s->button(ButtonPress, Button4, 300);
  }
  // Out as far as it goes is the whole frame again: column 300, point 290.
  for (int out = 0; out < 3; out++) s->button(ButtonPress, Button5, 300);
  EXPECT_EQ(s->name_once(name + "  bin 290  -3.0 dB"), name + "  bin 290  -3.0 dB");
  // The wheel was turned over column 300: the pointer leaves from there.
  s->pointer(300, 100);
  s->pointer(640, 900);
  EXPECT_TRUE(shows(*s, whole));
}

TEST_F(DbplotWindow, AWheelTurnDuringADragCarriesOn) {
  write_file(p("f.fft"), runs(levels8));
  auto s = open({p("f.fft")});
  take(*s);
  s->key(XK_equal);  // points 256 to 768, two columns a point
  s->button(ButtonPress, Button1, 600);
  s->motion(500, 100, Button1Mask);  // points 306 on
  s->button(ButtonPress, Button4, 500);  // point 551 stays at column 500: 428.5 on, four columns a point
  s->motion(400, 100, Button1Mask);  // 453.5 on
  s->button(ButtonRelease, Button1, 400);
  // Column 458 lies between points 565 (456) and 566 (460).
  s->pointer(458, 100);
  std::string want = p("f.fft") + "  bin 566  -10.0 dB";
  EXPECT_EQ(s->name_once(want), want);
}

TEST_F(DbplotWindow, AZoomedVertexReadsOnBothSides) {
  write_file(p("f.fft"), runs(levels8));
  auto s = open({p("f.fft")});
  take(*s);
  // Four times in around column 522: points 480 to 544, 16 columns a point;
  // point 500's vertex at column 330.
  for (int i = 0; i < 4; i++) s->button(ButtonPress, Button4, 522);
  for (auto [x, k] : {std::pair{321, 499}, {322, 500}, {330, 500}, {337, 500}, {338, 501}}) {
    s->pointer(x, 100);
    std::string want = p("f.fft") + "  bin " + std::to_string(k) + "  -6.0 dB";
    EXPECT_EQ(s->name_once(want), want) << x;
  }
}

TEST_F(DbplotWindow, AnUnmappedWindowStaysSoUntilMappedThenDraws) {
  write_file(p("f.fft"), runs(levels8));
  auto s = open({p("f.fft")});
  Picture first = take(*s);
  XUnmapWindow(s->d, s->window());
  XFlush(s->d);
  // A key after it: once its answer shows, the unmapping has been seen.
  s->key(XK_p);
  std::string marked = p("f.fft") + "  peak  bin 128  0.0 dB";
  EXPECT_EQ(s->name_once(marked), marked);
  EXPECT_FALSE(s->mapped());
  XMapWindow(s->d, s->window());
  XFlush(s->d);
  Picture again = take_after(*s, first);
  EXPECT_GT(again.count(red, 128, 255, 150, 276), 0);
}

TEST_F(DbplotWindow, KeysAndTheWindowManagersCloseEndIt) {
  write_file(p("f.fft"), be({1, 2, 3, 4}));
  for (int how : {0, 1, 2}) {
    SCOPED_TRACE(how);
    auto s = open({p("f.fft")});
    take(*s);
    if (how == 0) s->key(XK_q);
    if (how == 1) s->key(XK_Escape);
    if (how == 2) s->close();
    EXPECT_EQ(s->proc.status(10), 0);
  }
}

TEST_F(DbplotWindow, KeysPanAndZoom) {
  write_file(p("f.fft"), runs(levels8));
  auto s = open({p("f.fft")});
  Picture whole = take(*s);
  std::string name = p("f.fft");
  s->pointer(458, 100);
  // Each key, then the point column 458 reads: + and = zoom in around the
  // middle (points 256 to 768, then 384 to 640), Right and Left pan by an
  // eighth of that, - zooms out.
  struct {
    KeySym key;
    unsigned state;
    int k;
  } steps[] = {{XK_plus, ShiftMask, 480}, {XK_Right, 0, 544}, {XK_Left, 0, 480}, {XK_Left, 0, 416},
               {XK_minus, 0, 448},        {XK_equal, 0, 480}, {XK_equal, 0, 496}, {XK_minus, 0, 480}};
  for (auto& st : steps) {
    s->key(st.key, st.state);
    EXPECT_EQ(s->name_once(name + readout8(st.k)), name + readout8(st.k)) << XKeysymToString(st.key);
  }
  s->key(XK_Home);
  s->pointer(640, 900);
  EXPECT_EQ(s->name_once(name), name);
  EXPECT_TRUE(take(*s) == whole);
}

TEST_F(DbplotWindow, KeysMoveTheLevelsShown) {
  write_file(p("f.fft"), runs(levels8));
  auto s = open({p("f.fft")});
  Picture pic = take(*s);
  // Run 3 at -6 dB, run 5 at -58.2 dB, in each range of levels.
  struct {
    KeySym key;
    int y3, y5;
    bool changes;
  } steps[] = {
      {0, 240, 17, false},
      {XK_bracketright, 246, 79, true},  // 80 dB shown
      {XK_bracketleft, 240, 17, true},   // 60
      {XK_bracketleft, 227, 10, true},   // 40
      {XK_bracketright, 240, 17, true},  // 60
      {XK_Down, 294, 81, true},          // -15 dB at the top: run 3 above it
      {XK_Up, 240, 17, true},
      {XK_Up, 240, 17, false},  // nothing lies above 0 dB
  };
  for (auto& st : steps) {
    SCOPED_TRACE(st.key ? XKeysymToString(st.key) : "first");
    if (st.key) s->key(st.key);
    if (st.changes) pic = take_after(*s, pic);
    EXPECT_EQ(pic.rows(run_column(3)), at_row(st.y3));
    EXPECT_EQ(pic.rows(run_column(5)), at_row(st.y5));
  }
}

TEST_F(DbplotWindow, AbsoluteLevelsAboveZeroComeIntoView) {
  write_file(p("f.fft"), runs(levels8));
  auto s = open({"-a", p("f.fft")});
  Picture pic = take(*s);
  EXPECT_EQ(pic.rows(run_column(1)), std::set<int>{});  // +3 dB, above the plot
  s->key(XK_Up);  // 15 dB at the top
  pic = take_after(*s, pic);
  EXPECT_EQ(pic.rows(run_column(1)), at_row(214));
  // Relative levels: 0 dB at the top again.
  s->key(XK_a);
  pic = take_after(*s, pic);
  EXPECT_EQ(pic.rows(run_column(1)), at_row(266));
  s->pointer(458, 100);
  std::string want = p("f.fft") + "  bin 448  -6.0 dB";
  EXPECT_EQ(s->name_once(want), want);
  s->key(XK_a);
  want = p("f.fft") + "  bin 448  -3.0 dB";
  EXPECT_EQ(s->name_once(want), want);
}

TEST_F(DbplotWindow, PeakMarkLogarithmicAxisAndHelp) {
  write_file(p("f.fft"), runs(levels8));
  auto s = open({p("f.fft")});
  Picture whole = take(*s);
  std::string name = p("f.fft");
  // The strongest point shown, the first of run 1, marked in red.
  s->key(XK_p);
  EXPECT_EQ(s->name_once(name + "  peak  bin 128  0.0 dB"), name + "  peak  bin 128  0.0 dB");
  Picture marked = take_after(*s, whole);
  EXPECT_EQ(marked.count(red, 0, 0, 1044, height), marked.count(red, 130, 258, 147, 276));
  EXPECT_GT(marked.count(red, 130, 258, 147, 276), 20);
  // Zoomed and panned past runs 1 and 2, the mark follows the shown range:
  // points 384 to 896, the first of run 3 the strongest.
  s->key(XK_equal);
  s->key(XK_Right);
  s->key(XK_Right);
  EXPECT_EQ(s->name_once(name + "  peak  bin 384  -6.0 dB"), name + "  peak  bin 384  -6.0 dB");
  s->key(XK_Home);
  s->key(XK_p);
  EXPECT_EQ(s->name_once(name), name);
  EXPECT_TRUE(take(*s) == whole);

  // Logarithmic: bin 32 in the middle; column 400 shows bin 14 of run 0.
  EXPECT_EQ(whole.rows(400), at_row(240));
  s->key(XK_l);
  Picture log = take_after(*s, whole);
  EXPECT_EQ(log.rows(400), at_row(22));
  s->pointer(521, 100);
  EXPECT_EQ(s->name_once(name + "  bin 32  -57.0 dB"), name + "  bin 32  -57.0 dB");
  s->pointer(640, 900);
  EXPECT_EQ(s->name_once(name), name);  // the readout gone from the picture too
  s->key(XK_l);
  EXPECT_TRUE(take_after(*s, log) == whole);

  // The key table over the plot until the next key.
  for (auto [key, state] : {std::pair{XK_h, 0u}, {XK_question, unsigned(ShiftMask)}}) {
    s->key(key, state);
    Picture help = take_after(*s, whole);
    EXPECT_GT(help.count(0, 350, 60, 700, 220), 1000);
    EXPECT_EQ(help.at(522, 139), white);
    s->key(XK_Right);  // pans nothing in the whole view
    EXPECT_TRUE(take_after(*s, help) == whole);
  }
}

TEST_F(DbplotWindow, LabelsNameTheGridLines) {
  // Every point at 0 dB: the data on the top line, clear of the labels.
  write_file(p("f.fft"), be(std::vector<float>(2048, 1)));
  for (bool hz : {false, true}) {
    SCOPED_TRACE(hz);
    auto s = open(hz ? std::vector<std::string>{"-r", "8000", p("f.fft")} : std::vector<std::string>{p("f.fft")});
    Picture pic = take(*s);
    expect_label(pic, s->d, "0 dB", 13, 252);
    expect_label(pic, s->d, "-60", 13, 15);
    if (hz) {
      // With a rate, round values: every 500 Hz, 128 pixels apart, and
      // every 10 dB.
      expect_label(pic, s->d, "-50", 13, 10 + 42 + 5);
      expect_label(pic, s->d, "0.5 kHz", 141, 252);
      expect_label(pic, s->d, "4.0 kHz", 1034 - 3 - 42, 252);
      continue;
    }
    expect_label(pic, s->d, "-15", 13, 207);
    expect_label(pic, s->d, "0", 13, 238);  // a row down, clear of 0 dB
    expect_label(pic, s->d, "128", 141, 252);
    expect_label(pic, s->d, "1024", 1034 - 3 - 24, 252);
    // Zoomed in (points 256 to 768): round values, every 50 points and
    // 10 dB; 20 dB more: every 20 dB.
    s->key(XK_equal);
    pic = take_after(*s, pic);
    expect_label(pic, s->d, "300", 10 + 2 * 44 + 3, 252);
    expect_label(pic, s->d, "-50", 13, 10 + 42 + 5);
    s->key(XK_bracketright);
    pic = take_after(*s, pic);
    expect_label(pic, s->d, "-80", 13, 15);
    expect_label(pic, s->d, "-20", 13, 207);
  }
  // The data line all along a label's place: at -12 dB, row 214, through
  // "-15". The label stands on a white ground over it, whole.
  auto v = peaks(1024, {{0, 1}}, 0.0630957f);
  write_file(p("f.fft"), v);
  auto s = open({p("f.fft")});
  Picture pic = take(*s);
  expect_label(pic, s->d, "-15", 13, 207);
  for (int x = 12; x < 32; x++) EXPECT_EQ(pic.rows(x, 0), std::set<int>{}) << x;
  for (int x = 33; x < 40; x++) EXPECT_EQ(pic.rows(x, 0), (std::set<int>{213, 214})) << x;
}

TEST_F(DbplotWindow, AFileRewrittenOrReplacedIsReadAgain) {
  std::string path = p("f.fft");
  write_file(path, runs(levels8));
  auto s = open({path});
  Picture first = take(*s);
  s->key(XK_equal);  // points 256 to 768
  Picture zoomed = take_after(*s, first);
  // Renamed over it, as the tools write: run 3 at -3 dB now, the view kept.
  auto louder = levels8;
  louder[3] = 1e6;
  write_file(p("new"), runs(louder));
  ASSERT_EQ(rename(p("new").c_str(), path.c_str()), 0);
  take_after(*s, zoomed);
  s->pointer(458, 100);  // point 480 of run 3
  EXPECT_EQ(s->name_once(path + "  bin 480  -3.0 dB"), path + "  bin 480  -3.0 dB");
  Picture replaced = take(*s);
  // Gone: the picture stays, the title says so.
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_EQ(s->name_once(path + "  (file gone)  bin 480  -3.0 dB"), path + "  (file gone)  bin 480  -3.0 dB");
  EXPECT_TRUE(take(*s) == replaced);
  // Not a file: unreadable.
  ASSERT_EQ(mkdir(path.c_str(), 0777), 0);
  EXPECT_EQ(s->name_once(path + "  (file unreadable)  bin 480  -3.0 dB"),
            path + "  (file unreadable)  bin 480  -3.0 dB");
  ASSERT_EQ(rmdir(path.c_str()), 0);
  // Written in place at another length, half: the whole of it, stretched
  // to the window, two columns a point.
  write_file(path, runs(levels8).substr(0, 4096));
  EXPECT_EQ(s->name_once(path + "  bin 224  0.0 dB"), path + "  bin 224  0.0 dB");
  EXPECT_EQ(take(*s).w, 1044);
}

TEST_F(DbplotWindow, RReadsTheFileAgain) {
  // The plot follows the link's directory, not the file's: what changes
  // there it sees only when asked.
  mkdir(p("other").c_str(), 0777);
  write_file(p("other/f.fft"), runs(levels8));
  ASSERT_EQ(symlink(p("other/f.fft").c_str(), p("link.fft").c_str()), 0);
  auto s = open({p("link.fft")});
  Picture first = take(*s);
  write_file(p("other/f.fft"), runs({4, 2e6, 1e6, 2e6, 2e5, 3, 1, 2}));
  s->key(XK_r);
  Picture again = take_after(*s, first);
  EXPECT_EQ(again.rows(run_column(3)), at_row(266));
}

TEST_F(DbplotWindow, SavesTheWindowsPictureAsPng) {
  write_file(p("f.fft"), runs(levels8));
  auto s = open({p("f.fft")});
  take(*s);
  s->resize(700, 400);  // a picture of its own, the points denser than pixels
  Picture pic = take(*s, 700, 400);
  s->key(XK_s);
  EXPECT_EQ(read_line(s->proc.out, 30), "Saved " + p("f.fft.png") + "\n");
  // 700 by 400 and a caption strip of two lines above, 8-bit RGB, as its
  // header says.
  EXPECT_EQ(bits_of(read_file(p("f.fft.png")).substr(0, 28)),
            (std::vector<std::uint32_t>{0x89504e47, 0x0d0a1a0a, 13, 0x49484452, 700, 400 + 39, 0x08020000}));
  Picture png = png_picture(p("f.fft.png"));
  EXPECT_TRUE(below(png, 39) == pic);
  expect_caption(png, s->d, {p("f.fft"), "no rate  normalised  0 dB at the top, 60 dB shown  bins 0 to 1023  linear axis"});
  EXPECT_EQ(files(), (std::set<std::string>{"f.fft", "f.fft.png"}));

  // Where the file cannot be put (a directory stands there) it says so and
  // the window stays.
  std::filesystem::remove(p("f.fft.png"));
  mkdir(p("f.fft.png").c_str(), 0777);
  s->key(XK_s);
  EXPECT_EQ(read_line(s->proc.out, 30), "Can't write " + p("f.fft.png") + "\n");
  EXPECT_TRUE(s->picture() == pic);
  EXPECT_TRUE(std::filesystem::is_empty(p("f.fft.png")));
  EXPECT_EQ(files(), (std::set<std::string>{"f.fft", "f.fft.png"}));
}

TEST_F(DbplotWindow, AFrameFromAPipeIsSavedHereAndNotReadAgain) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);  // the plot must hold no writing end
  std::string frame = runs(levels8);
  std::thread writer([&] {
    for (std::size_t at = 0; at < frame.size();) {
      ssize_t w = write(fds[1], frame.data() + at, frame.size() - at);
      if (w <= 0) break;
      at += std::size_t(w);
    }
    close(fds[1]);
  });
  Start st;
  st.in_fd = fds[0];
  st.dir = dir_;
  auto s = open({"/dev/stdin"}, st);
  close(fds[0]);
  writer.join();
  Picture pic = take(*s);
  EXPECT_EQ(pic.rows(run_column(3)), at_row(240));
  s->key(XK_r);  // nothing to read again: nothing changes
  s->key(XK_s);
  EXPECT_EQ(read_line(s->proc.out, 30), "Saved stdin.png\n");
  EXPECT_EQ(files(), (std::set<std::string>{"stdin.png"}));
  EXPECT_FALSE(exists("/dev/stdin.png"));
  EXPECT_EQ(s->name(), "/dev/stdin");
  EXPECT_TRUE(take(*s) == pic);
}

TEST_F(DbplotWindow, IdleCostsNoCpu) {
  write_file(p("f.fft"), runs(levels8));
  auto s = open({p("f.fft")});
  take(*s);
  double before = s->cpu_seconds();
  std::this_thread::sleep_for(std::chrono::seconds(3));  // a span to measure, not a wait for anything
  EXPECT_LT(s->cpu_seconds() - before, 0.3);  // CPU time: the machine's load does not count
  EXPECT_TRUE(s->proc.running());
}

TEST_F(DbplotWindow, FramesAtTheEdgesOfSinglePrecision) {
  // Each shows the shape of the frame it stands for, strongest on top.
  auto scaled = [&](float f) {
    std::vector<float> v;
    for (auto b : bits_of(runs(levels8))) v.push_back(std::bit_cast<float>(b) * f);
    return be(v);
  };
  auto nan_dc = runs(levels8);
  nan_dc.replace(0, 4, be({NAN}));
  auto dc0 = runs(levels8);
  dc0.replace(0, 4, be({0}));
  auto huge = runs(levels8);  // its other points at -320 dB and below
  huge.replace(8 * 300, 4, be({2e19f}));
  struct {
    const char* what;
    std::string frame, like;
  } cases[] = {
      {"every value times 1e20", scaled(1e20f), runs(levels8)},
      {"every value times 1e-30", scaled(1e-30f), runs(levels8)},
      {"a NaN DC value", nan_dc, dc0},
      {"a bin of 2e19", huge, peaks(1024, {{300, 1}})},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(p("f.fft"), c.frame);
    Picture got = shot({p("f.fft")});
    write_file(p("f.fft"), c.like);
    Picture like = shot({p("f.fft")});
    // A NaN has no place on the line: the first segment is missing.
    int from = c.frame == nan_dc ? 12 : 0;
    EXPECT_EQ(got.w, like.w);
    for (int x = from; x < got.w; x++) EXPECT_EQ(got.rows(x), like.rows(x)) << x;
  }
}

// The spectrum of a block of `size` samples at 48 kHz under a Hann window:
// tones of the given frequencies and amplitudes, as a frame.
std::string hann_tones(int size, const std::vector<std::pair<double, double>>& tones) {
  std::vector<double> x(static_cast<std::size_t>(size));
  for (int i = 0; i < size; i++) {
    double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / size);
    for (auto [hz, a] : tones) x[std::size_t(i)] += w * a * std::sin(2 * M_PI * hz * i / 48000);
  }
  std::vector<double> c(static_cast<std::size_t>(size)), sn(static_cast<std::size_t>(size));
  for (int i = 0; i < size; i++) c[std::size_t(i)] = std::cos(2 * M_PI * i / size), sn[std::size_t(i)] = std::sin(2 * M_PI * i / size);
  std::vector<float> f(static_cast<std::size_t>(size));
  for (int k = 0; k < size / 2; k++) {
    double re = 0, im = 0;
    for (int i = 0; i < size; i++) {
      std::size_t t = std::size_t((std::int64_t(i) * k) % size);
      re += x[std::size_t(i)] * c[t], im -= x[std::size_t(i)] * sn[t];
    }
    if (k == 0) f[0] = float(re);
    else f[std::size_t(2 * k)] = float(re), f[std::size_t(2 * k + 1)] = float(im);
  }
  return be(f);
}

// The title once it holds `part` (within 10 s), or the last one seen.
std::string title_having(Session& s, const std::string& part) {
  std::string t;
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       (t = s.name()).find(part) == std::string::npos && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  return t;
}

// The number after `word` in a title, or NaN.
double after(const std::string& title, const std::string& word) {
  auto at = title.find(word);
  return at == std::string::npos ? NAN : std::atof(title.c_str() + at + word.size());
}

TEST_F(DbplotWindow, TheWheelKeepsAToneUnderThePointer) {
  // 1,048,576 values at 48 kHz, a tone at 12,345 Hz at -40 dB over a floor
  // at -80; 13 steps in about it, it stays under the pointer.
  int n = 524288;
  long k = std::lround(12345 / (48000.0 / (2 * n)));
  write_file(p("f.fft"), peaks(n, {{int(k), 1e-4f}, {100, 1}}, 1e-8f));
  auto s = open({"-r", "48000", p("f.fft")});
  Picture pic = take(*s);
  ASSERT_EQ(pic.w, 1280);
  int x = int(std::ceil(point_x(double(k), n, 1280) - 0.5));
  s->pointer(x, 100);
  std::string bin = "  bin " + std::to_string(k) + "  ";
  EXPECT_NE(title_having(*s, bin).find(bin), std::string::npos);
  for (int i = 0; i < 13; i++) s->button(ButtonPress, Button4, x);
  // Then 64 points across: the tone's vertex at the pointer.
  s->pointer(x, 101);
  std::string want = p("f.fft") + bin + "12345.016 Hz  -40.0 dB";
  EXPECT_EQ(s->name_once(want), want);
  s->pointer(640, 900);
  EXPECT_EQ(s->name_once(p("f.fft")), p("f.fft"));
  pic = take(*s);
  // The line's top there: -40 dB, row 95.
  EXPECT_TRUE(pic.black(x, 94) || pic.black(x - 1, 94));
}

TEST_F(DbplotWindow, AZoomedLogarithmicViewHasLabelledLines) {
  // 1,031 to 1,652 Hz at 48 kHz: inside a decade, lines every 50 Hz.
  write_file(p("f.fft"), peaks(32768, {{1000, 1}}, 1e-4f));
  auto s = open({"-r", "48000", "-l", "-x", "1031:1652", p("f.fft")});
  Picture pic = take(*s);
  int labelled = 0;
  for (int hz = 1050; hz <= 1650; hz += 50) labelled += !find_label(pic, s->d, std::to_string(hz) + " Hz").empty();
  EXPECT_GE(labelled, 10);
}

TEST_F(DbplotWindow, RoundValuesAt44100Hz) {
  write_file(p("f.fft"), be(std::vector<float>(2048, 1)));
  auto s = open({"-r", "44100", p("f.fft")});
  Picture pic = take(*s);
  // 2 kHz at x = 10 + 2000 / 21.53 Hz, its label 3 pixels right.
  for (int khz : {2, 10, 20}) {
    int x = int(std::lround(10 + khz * 1000 / (44100.0 / 2048)));
    auto at = find_label(pic, s->d, std::to_string(khz) + " kHz");
    EXPECT_NE(std::find(at.begin(), at.end(), std::pair{x + 3, 252}), at.end()) << khz;
    EXPECT_EQ(pic.at(x, 150), grey) << khz;
  }
  EXPECT_TRUE(find_label(pic, s->d, "2756").empty());
  expect_label(pic, s->d, "-50", 13, 57);
}

TEST_F(DbplotWindow, LabelsGoWhereTheDataLeavesRoom) {
  // 140 dB shown; noise about -120 dB over the left three quarters, a
  // quiet -135 dB on the right, a tone at 0 dB. The label of the -120 line
  // goes to the line's right end, the data line stays whole.
  std::vector<std::pair<int, float>> at{{100, 1}};
  std::uint32_t seed = 1;
  for (int k = 1; k < 768; k++) {
    seed = seed * 1664525 + 1013904223;
    if (k != 100) at.push_back({k, std::pow(10.0f, (-123 + 6 * float(seed >> 8) / 16777216.0f) / 10)});
  }
  write_file(p("f.fft"), peaks(1024, at, std::pow(10.0f, -13.5f)));
  auto s = open({"-d", "140", p("f.fft")});
  Picture pic = take(*s);
  EXPECT_EQ(find_label(pic, s->d, "-120"), (std::vector<std::pair<int, int>>{{1034 - 3 - 24, 46 + 5}}));
  EXPECT_EQ(find_label(pic, s->d, "-140"), (std::vector<std::pair<int, int>>{{13, 15}}));
  // Every column of the line one run of black, nothing cut out of it.
  for (int x = 10; x < 1033; x++) {
    auto rows = pic.rows(x, 0);
    ASSERT_FALSE(rows.empty()) << x;
    EXPECT_EQ(int(rows.size()), *rows.rbegin() - *rows.begin() + 1) << x;
  }
}

TEST_F(DbplotWindow, MarginsArePixelsForAWideFrame) {
  // 65,536 values on a screen 1,280 wide: 10 white pixels either side.
  write_file(p("f.fft"), be(std::vector<float>(65536, 0)));
  auto s = open({"-a", p("f.fft")});
  Picture pic = take(*s);
  ASSERT_EQ(pic.w, 1280);
  expect_grid(pic, 32768);
  EXPECT_EQ(pic.count(white, 0, 0, 9, height), 9 * height);
  EXPECT_EQ(pic.count(white, 1271, 0, 1280, height), 9 * height);
  EXPECT_EQ(pic.columns(10, 0), span(10, 1269));
}

TEST_F(DbplotWindow, MarkersPeaksAndTheRefinedPeak) {
  // A Hann-windowed 1,000 Hz tone with harmonics 10 and 20 dB down, 8,192
  // samples at 48 kHz: 4,096 points, 5.86 Hz a bin.
  write_file(p("f.fft"), hann_tones(8192, {{1000, 1}, {2000, 0.316}, {3000, 0.1}}));
  auto s = open({"-r", "48000", p("f.fft")});
  take(*s);
  std::string name = p("f.fft");
  s->key(XK_p);
  std::string t = title_having(*s, "  peak  bin 171  1002.0 Hz  0.0 dB  fit ");
  EXPECT_NE(t.find("  peak  bin 171  1002.0 Hz  0.0 dB  fit "), std::string::npos) << t;
  EXPECT_NEAR(after(t, "  fit "), 1000, 1) << t;
  // A marker on the peak, then the next peaks down and up by level.
  s->key(XK_m);
  struct {
    KeySym key;
    long bin;
  } steps[] = {{XK_n, 341}, {XK_n, 512}, {XK_N, 341}, {XK_N, 171}};
  for (auto [key, bin] : steps) {
    s->key(key, key == XK_N ? ShiftMask : 0);
    std::string want = "  marker  bin " + std::to_string(bin) + "  ";
    EXPECT_NE(title_having(*s, want).find(want), std::string::npos) << bin;
  }
  // The pointer over the third harmonic reads its distance from the marker.
  s->pointer(int(std::ceil(point_x(512, 4096, 1280) - 0.5)), 100);
  t = title_having(*s, "\u0394");
  EXPECT_NE(t.find("  bin 512  3000.0 Hz  "), std::string::npos) << t;
  EXPECT_NE(t.find("  \u0394 1998.0 Hz  \u0394 -"), std::string::npos) << t;
  EXPECT_NEAR(after(t, "Hz  \u0394 "), -20, 1) << t;
  // M takes it away.
  s->key(XK_M, ShiftMask);
  s->pointer(640, 900);
  std::string want = name + "  peak  bin 171  1002.0 Hz  0.0 dB  fit ";
  t = title_having(*s, want);
  EXPECT_TRUE(t.starts_with(want)) << t;
  EXPECT_EQ(t.find("marker"), std::string::npos) << t;
}

TEST_F(DbplotWindow, FullScaleLevels) {
  // A bin of magnitude 1 is 0 dBFS, one of 0.1 -20 dBFS.
  std::vector<float> v(2048, 0);
  v[2 * 100] = 1;
  v[2 * 300 + 1] = 0.1f;
  write_file(p("f.fft"), be(v));
  for (auto args : {std::vector<std::string>{"-f", p("f.fft")}, {"-f", "-r", "48000", p("f.fft")}}) {
    auto s = open(args);
    Picture pic = take(*s);
    std::string hz = args.size() > 2 ? "  2343.8 Hz" : "";
    for (auto [k, level] : {std::pair{100, "0.0"}, {300, "-20.0"}}) {
      s->pointer(10 + k, 100);
      std::string want = p("f.fft") + "  bin " + std::to_string(k) +
                         (hz.empty() ? "" : k == 100 ? "  2343.8 Hz" : "  7031.2 Hz") + "  " + level + " dBFS";
      EXPECT_EQ(s->name_once(want), want);
    }
    EXPECT_FALSE(find_label(pic, s->d, "0 dBFS").empty());
    s->pointer(640, 900);
    s->key(XK_p);
    std::string want = p("f.fft") + "  peak  bin 100" + hz + "  0.0 dBFS";
    EXPECT_EQ(s->name_once(want), want);
  }
}

TEST_F(DbplotWindow, ThreeFramesTogether) {
  // Tones at bins 100, 300 and 500, at 0, -20 and -40 dB of the strongest
  // point of all; c.fft of half the length spans half the width.
  write_file(p("a.fft"), peaks(1024, {{100, 1}}, 1e-6f));
  write_file(p("b.fft"), peaks(1024, {{300, 0.01f}}, 1e-6f));
  write_file(p("c.fft"), peaks(512, {{250, 1e-4f}}, 1e-6f));
  auto s = open({p("a.fft"), p("b.fft"), p("c.fft")});
  Picture pic = take(*s);
  std::string name = p("a.fft") + " + " + p("b.fft") + " + " + p("c.fft");
  EXPECT_EQ(s->name(), name);
  const std::uint32_t blue = 0x1f5fd0, orange = 0xe07000;
  EXPECT_GT(pic.count(0, 105, 200, 115, 276), 0);        // a's tone
  EXPECT_GT(pic.count(blue, 305, 150, 315, 200), 0);     // b's at -20 dB
  EXPECT_GT(pic.count(orange, 255, 80, 265, 130), 0);    // c's at -40 dB
  EXPECT_EQ(pic.count(orange, 10 + 512 + 2, 0, 1044, 200), 0);  // below the legend
  // The legend: each name in its colour.
  for (auto [file, colour] : {std::pair{"a.fft", 0u}, {"b.fft", blue}, {"c.fft", orange}})
    EXPECT_EQ(find_label(pic, s->d, file, colour).size(), 1u) << file;
  // Each frame's level at the pointer, in the title and in the box.
  s->pointer(10 + 250, 100);
  std::string want = name + "  bin 250  -60.0 dB  -60.0 dB  -40.0 dB";
  EXPECT_EQ(s->name_once(want), want);
  Picture box = take_after(*s, pic);
  EXPECT_EQ(find_label(box, s->d, "-40.0 dB", orange).size(), 1u);
  EXPECT_EQ(find_label(box, s->d, "-60.0 dB", blue).size(), 1u);
  EXPECT_EQ(find_label(box, s->d, "bin 250", 0).size(), 1u);
  // Past c's end, c has nothing.
  s->pointer(10 + 700, 100);
  want = name + "  bin 700  -60.0 dB  -60.0 dB  -";
  EXPECT_EQ(s->name_once(want), want);
}

TEST_F(DbplotWindow, ATableOfTheShownRange) {
  write_file(p("f.fft"), runs(levels8));
  auto s = open({"-r", "8000", p("f.fft")});
  take(*s);
  s->key(XK_equal);  // points 256 to 768
  s->key(XK_c);
  EXPECT_EQ(read_line(s->proc.out, 30), "Saved " + p("f.fft.csv") + "\n");
  // Each level as the plot takes it: the power in single precision, its
  // ratio to the strongest, 10 log10 in double, rounded to float.
  auto f = bits_of(runs(levels8));
  auto power = [&](int k) {
    float re = std::bit_cast<float>(f[std::size_t(k ? 2 * k : 0)]), im = k ? std::bit_cast<float>(f[std::size_t(2 * k + 1)]) : 0;
    return k ? im * im + re * re : re * re;
  };
  float scale = float(1.0 / double(power(128)));
  std::istringstream table(read_file(p("f.fft.csv")));
  std::string line;
  std::getline(table, line);
  EXPECT_EQ(line, "bin,Hz," + p("f.fft"));
  int k = 256;
  for (; std::getline(table, line); k++) {
    int bin;
    double hz;
    char level[64];
    ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%63s", &bin, &hz, level), 3) << line;
    EXPECT_EQ(bin, k);
    EXPECT_EQ(hz, k * 8000.0 / 2048);
    float want = float(10.0 * std::log(double(power(k) * scale)) / std::log(10.0));
    EXPECT_EQ(std::stof(level), want) << line;
  }
  EXPECT_EQ(k, 769);
}

TEST_F(DbplotWindow, APictureWithoutADisplayIsTheWindows) {
  // The same view, with markers and a caption, drawn in a window and saved
  // with `s`, and drawn with -o where there is no display at all.
  write_file(p("f.fft"), hann_tones(2048, {{1000, 1}, {2000, 0.316}, {3000, 0.1}}));
  write_file(p("g.fft"), hann_tones(2048, {{1500, 0.1}, {3000, 0.05}}));
  std::vector<std::string> view{"-r", "48000", "-l", "-p", "-m", "3000", "-d", "80", "-x", "100:20000"};
  auto args = view;
  args.insert(args.end(), {p("f.fft"), p("g.fft")});
  auto s = open(args);
  take(*s);
  s->key(XK_s);
  EXPECT_EQ(read_line(s->proc.out, 30), "Saved " + p("f.fft.png") + "\n");
  std::string words;
  for (auto& w : args) words += " '" + w + "'";
  auto r = sh("unset DISPLAY; LIBGL_ALWAYS_SOFTWARE=1 exec " + exe + " -o " + p("out.png") + words);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
  Picture window = png_picture(p("f.fft.png")), drawn = png_picture(p("out.png"));
  EXPECT_EQ(drawn.w, 1044);
  EXPECT_TRUE(drawn == window);
  expect_caption(drawn, s->d, {p("f.fft")});
  expect_label(drawn, s->d, p("g.fft"), 4, drawn.h - 1 - 19 - 11, 0x1f5fd0);  // in its trace's colour
  // Failures: a message and status 1.
  mkdir(p("dir.png").c_str(), 0777);
  r = sh("unset DISPLAY; exec " + exe + " -o " + p("dir.png") + words);
  EXPECT_EQ(r.out, "Can't write " + p("dir.png") + "\n");
  EXPECT_EQ(r.status, 1);
  r = sh("unset DISPLAY; exec " + exe + " -o " + p("x.png") + " -a " + p("missing.fft"));
  EXPECT_EQ(r.out, "Can't open input file " + p("missing.fft") + "\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(exists(p("x.png")));
}

TEST_F(DbplotWindow, AFileTooLongOrTooLargeForMemoryKeepsThePicture) {
  std::string path = p("f.fft");
  write_file(path, runs(levels8));
  auto s = open({path});
  Picture first = take(*s);
  // Grown past what a frame may hold: 9 GiB, sparse.
  ASSERT_EQ(truncate(path.c_str(), 9LL << 30), 0);
  EXPECT_EQ(s->name_once(path + "  (file too long)"), path + "  (file too long)");
  EXPECT_TRUE(s->picture() == first);
  EXPECT_TRUE(s->proc.running());
  // Back to a frame: read again.
  write_file(p("new"), runs(levels8));
  ASSERT_EQ(rename(p("new").c_str(), path.c_str()), 0);
  EXPECT_EQ(s->name_once(path), path);
  if (sanitized()) GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
  // Under a limit of memory: 100 million values cannot be had.
  std::ifstream status("/proc/" + std::to_string(s->proc.pid) + "/status");
  long vm = 0;
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmSize:")) vm = std::atol(line.c_str() + 7);
  ASSERT_GT(vm, 0);
  // The soft limit, which can be lifted again.
  rlimit old, limit;
  ASSERT_EQ(prlimit(s->proc.pid, RLIMIT_AS, nullptr, &old), 0);
  limit = {rlim_t(vm + 65536) * 1024, old.rlim_max};
  ASSERT_EQ(prlimit(s->proc.pid, RLIMIT_AS, &limit, nullptr), 0);
  ASSERT_EQ(truncate(path.c_str(), 400000000), 0);
  EXPECT_EQ(s->name_once(path + "  (file too large for memory)"), path + "  (file too large for memory)");
  EXPECT_TRUE(s->picture() == first);
  EXPECT_TRUE(s->proc.running());
  // (The renderer compiles what it draws first later, and needs memory for
  // that: the limit is lifted before anything new is drawn.)
  ASSERT_EQ(prlimit(s->proc.pid, RLIMIT_AS, &old, nullptr), 0);
  s->key(XK_q);
  EXPECT_EQ(s->proc.status(10), 0);
}

// A smaller screen than the frame is wide: the window takes the screen's
// width, and the columns around each point's show every point they cover.
TEST_F(Dbplot, AFrameWiderThanTheScreenFitsIt) {
  Xvfb narrow({}, "640x480x24");
  ASSERT_EQ(narrow.error, "");
  struct {
    int n;
    std::vector<std::pair<int, float>> peaks;  // a point of power 1 at 0 dB, 0.1 at -10 dB
  } cases[] = {
      {4096, {{3003, 1}, {1000, 0.1f}}},     // 8,192 values: once 4,116 pixels wide
      // 140,000: once a picture of the first 4,464 points. (Not under the
      // last line's label, which could stand nowhere else.)
      {70000, {{65000, 1}, {40000, 0.1f}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.n);
    write_file(p("f.fft"), peaks(c.n, c.peaks));
    Session s(narrow.display, plot_of({p("f.fft")}));
    s.pointer(630, 470);  // off the window, where its readout would cover the plot
    auto pic = s.picture();
    ASSERT_TRUE(pic) << s.error;
    EXPECT_EQ(pic->w, 640);
    EXPECT_EQ(pic->h, height);
    std::set<int> middle;
    for (auto [k, power] : c.peaks) {
      // A point's run stands at the column its vertex falls in, two pixels
      // wide: a line from the bottom up to the peak.
      int x = int(std::ceil(point_x(k, c.n, 640) - 0.5));
      std::set<int> want = span(9, power == 1 ? 265 : 222);  // peaks at rows 266 and 223
      // (Where the peak is its column's last point, the line goes on from
      // it to the next column's first, and row 9 is left out.)
      for (int column : {x - 1, x}) {
        auto rows = pic->rows(column);
        rows.insert(9);
        EXPECT_EQ(rows, want) << "point " << k << ", column " << column;
      }
      middle.insert({x - 1, x});
    }
    EXPECT_EQ(pic->columns(170), middle);
    expect_grid(*pic, c.n);
  }
}

TEST_F(Dbplot, ALostDisplayIsOneLine) {
  write_file(p("f.fft"), be({1, 2, 3, 4}));
  Xvfb own;
  ASSERT_EQ(own.error, "");
  Session s(own.display, plot_of({p("f.fft")}));
  ASSERT_TRUE(s.picture()) << s.error;
  s.disconnect();
  own.proc.stop();
  EXPECT_EQ(read_line(s.proc.out, 30), "Lost display " + own.display + "\n");
  EXPECT_EQ(s.proc.status(10), 1);
}

}  // namespace

// dbplot end to end: its messages, and its plot read back from a real window
// on a private Xvfb server drawn by Mesa's software renderer.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <thread>

#include "harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace harness;

namespace {

const float inf = std::numeric_limits<float>::infinity();
const int height = 276;

std::string usage(const std::string& name) {
  return "useage: " + name + " <-a> filein.fft\n"
         "        Displays Mag. Spectrum in GL/XWindow\n"
         "        -a causes absolute (non-normalized) display\n";
}

// A process that dies with the test, whatever ends the test.
struct Child {
  pid_t pid = -1;
  int out = -1;  // its standard output, or its -displayfd for Xvfb
  Child() = default;
  Child(const Child&) = delete;
  ~Child() { stop(); }
  void stop() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
    pid = -1, out = -1;
  }
  bool running() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
};

// Starts argv with `env` added; the child's fd `out_fd` writes into c.out.
void start(Child& c, std::vector<std::string> argv, const std::vector<std::string>& env, int out_fd) {
  int p[2];
  if (pipe2(p, O_CLOEXEC)) std::abort();
  pid_t parent = getpid();
  c.pid = fork();
  if (c.pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    if (p[1] == out_fd) fcntl(out_fd, F_SETFD, 0);
    else dup2(p[1], out_fd);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    if (out_fd != 1) dup2(null, 1);
    for (auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    execvp(a[0], a.data());
    _exit(127);
  }
  close(p[1]);
  c.out = p[0];
}

// One line from fd, or nothing when none comes within `seconds`.
std::optional<std::string> read_line(int fd, int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string line;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd pf{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&pf, 1, int(left.count())) <= 0) return std::nullopt;
    char ch;
    if (read(fd, &ch, 1) != 1) return std::nullopt;
    line.push_back(ch);
    if (ch == '\n') return line;
  }
}

// A private X server on a display number nobody else holds. It must not
// reset when one plot has gone and the next has not yet connected.
struct Xvfb {
  Child proc;
  std::string display;
  std::string error;
  explicit Xvfb(std::vector<std::string> extra = {}) {
    std::vector<std::string> argv{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    start(proc, argv, {}, 3);
    auto n = read_line(proc.out, 30);
    if (!n) error = "Xvfb did not start";
    else display = ":" + n->substr(0, n->size() - 1);
  }
};

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// A window's pixels, y counted upward from the bottom row as in the plot.
struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;  // top row first, 0xRRGGBB
  std::uint32_t at(int x, int y) const { return px[std::size_t((h - 1 - y) * w + x)]; }
  bool black(int x, int y) const { return at(x, y) == 0; }
  std::set<int> black_columns(int y) const {
    std::set<int> s;
    for (int x = 0; x < w; x++)
      if (black(x, y)) s.insert(x);
    return s;
  }
  std::set<int> black_rows(int x) const {
    std::set<int> s;
    for (int y = 0; y < h; y++)
      if (black(x, y)) s.insert(y);
    return s;
  }
  bool operator==(const Picture&) const = default;
};

struct Shot {
  std::string line;  // the first line dbplot printed
  std::string name;  // the window's title
  bool alive = false;
  Picture pic;
};

// Runs dbplot on `display`, reads its window once it shows a whole plot
// (margins white, only black and white, the same twice), then stops it.
std::optional<Shot> show(const std::string& display, const std::vector<std::string>& args, std::string& error) {
  Child plot;
  std::vector<std::string> argv{std::string(BIN_DIR) + "/dbplot"};
  argv.insert(argv.end(), args.begin(), args.end());
  start(plot, argv, {"DISPLAY=" + display, "LIBGL_ALWAYS_SOFTWARE=1"}, 1);
  Shot s;
  auto line = read_line(plot.out, 30);
  if (!line) return error = "dbplot printed no line", std::nullopt;
  s.line = *line;

  XSetErrorHandler(ignore_x_errors);
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return error = "cannot open " + display, std::nullopt;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::optional<Picture> last;
  std::string state;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Window root, up, *kids = nullptr;
    unsigned nkids = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &up, &kids, &nkids);
    Window w = nkids == 1 ? kids[0] : 0;
    if (kids) XFree(kids);
    XWindowAttributes wa;
    state = "windows: " + std::to_string(nkids);
    if (!w || !XGetWindowAttributes(d, w, &wa) || wa.map_state != IsViewable) continue;
    XImage* im = XGetImage(d, w, 0, 0, unsigned(wa.width), unsigned(wa.height), AllPlanes, ZPixmap);
    if (!im) continue;
    Picture p{wa.width, wa.height, {}};
    bool whole = true;
    for (int y = 0; y < p.h; y++)
      for (int x = 0; x < p.w; x++) {
        auto v = std::uint32_t(XGetPixel(im, x, y)) & 0xffffff;
        whole = whole && (v == 0 || v == 0xffffff);
        p.px.push_back(v);
      }
    XDestroyImage(im);
    whole = whole && p.at(0, 0) && p.at(p.w - 1, 0) && p.at(0, p.h - 1) && p.at(p.w - 1, p.h - 1);
    if (whole && last && *last == p) {
      char* name = nullptr;
      if (XFetchName(d, w, &name) && name) s.name = name, XFree(name);
      s.pic = p;
      break;
    }
    state = whole ? "changing" : "not black and white with white margins";
    last = whole ? std::optional(p) : std::nullopt;
  }
  XCloseDisplay(d);
  s.alive = plot.running();
  if (s.pic.w == 0) return error = "no whole plot within 30 s: " + state, std::nullopt;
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
int run_column(int j) { return 10 + 128 * j + 64; }

// Rows of the horizontal grid lines, two pixels wide, in a plot of n points.
std::set<int> grid_rows(int n) {
  std::set<int> s;
  if (n > 0)
    for (int y : {10, 74, 138, 202, 266}) s.insert({y - 1, y});
  return s;
}

class Dbplot : public TempDir {};

class DbplotWindow : public TempDir {
 protected:
  static void SetUpTestSuite() { x_ = new Xvfb; }
  static void TearDownTestSuite() { delete x_; }
  void SetUp() override {
    TempDir::SetUp();
    ASSERT_EQ(x_->error, "");
  }
  // Shows the plot or fails the test.
  Shot plot(const std::vector<std::string>& args) {
    std::string error;
    auto s = show(x_->display, args, error);
    EXPECT_TRUE(s.has_value()) << error;
    if (!s) return {};
    EXPECT_EQ(s->line, "1\n");
    EXPECT_TRUE(s->alive) << "dbplot ended by itself";
    return *s;
  }
  static Xvfb* x_;
};
Xvfb* DbplotWindow::x_;

TEST_F(Dbplot, UsageAndOpenFailures) {
  std::string exe = std::string(BIN_DIR) + "/dbplot";
  std::string deep = p(std::string(300, 'd') + "/" + std::string(300, 'f') + ".fft");
  struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{}, usage(exe)},
      {{"-a", p("a.fft"), p("b.fft")}, usage(exe)},
      {{p("missing.fft")}, "Can't open input file " + p("missing.fft") + "\n"},
      {{"-a", dir_}, "Can't open input file " + dir_ + "\n"},
      {{p("g.fft"), p("f.fft")}, "Can't open input file " + p("f.fft") + "\n"},  // the flag word is any word
      {{deep}, "Can't open input file " + deep + "\n"},
  };
  for (auto& c : cases) {
    auto r = run(exe, c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 1);
  }
}

TEST_F(Dbplot, NoDisplayOrNoVisualIsAMessageNotACrash) {
  write_file(p("f.fft"), be({1, 2, 3, 4}));
  int free = 4000;
  while (exists("/tmp/.X11-unix/X" + std::to_string(free)) || exists("/tmp/.X" + std::to_string(free) + "-lock"))
    free++;
  std::string none = ":" + std::to_string(free);
  auto r = sh("DISPLAY=" + none + " exec dbplot " + p("f.fft"));
  EXPECT_EQ(r.out, "Can't open display " + none + "\n");
  EXPECT_EQ(r.status, 1);
  r = sh("unset DISPLAY; exec dbplot " + p("f.fft"));
  EXPECT_EQ(r.out, "Can't open display \n");
  EXPECT_EQ(r.status, 1);

  Xvfb bare({"-extension", "GLX"});
  ASSERT_EQ(bare.error, "");
  r = sh("DISPLAY=" + bare.display + " exec dbplot " + p("f.fft"));
  EXPECT_EQ(r.out, "Can't find a double-buffered RGBA visual\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(DbplotWindow, WindowSizeAndGrid) {
  // With every point on the bottom line (an all-zero frame in absolute
  // mode) the picture is the grid alone.
  struct {
    std::size_t length;
    std::vector<int> x;  // the vertical grid lines
  } cases[] = {
      {2000, {10, 135, 260, 385, 510, 635, 760, 885, 1010}},
      {200, {10, 22, 35, 47, 60, 72, 85, 97, 110}},
      {17, {10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {2, {10, 10, 10, 10, 10, 10, 10, 10, 11}},
      {1, {}},  // nothing is drawn: no colour is set, the grid is white
      {0, {}},
  };
  for (auto& c : cases) {
    int n = int(c.length / 2);
    SCOPED_TRACE("n = " + std::to_string(n));
    write_file(p("f.fft"), be(std::vector<float>(c.length, 0)));
    Shot s = plot({"-a", p("f.fft")});
    ASSERT_EQ(s.pic.w, n + 20);
    ASSERT_EQ(s.pic.h, height);
    EXPECT_EQ(s.name, p("f.fft"));
    // A line two pixels wide covers the pixels whose centres lie within
    // one unit of it, up to its end points: x - 1 and x across a vertical
    // line, from row 10 up to row 265, and likewise for horizontal ones.
    std::set<int> columns, rows = grid_rows(n);
    for (int x : c.x) columns.insert({x - 1, x});
    for (int y = 0; y < height; y++) {
      std::set<int> want = columns;
      if (y < 10 || y > 265) want.clear();
      if (rows.count(y))
        for (int x = 10; x < n + 10; x++) want.insert(x);
      EXPECT_EQ(s.pic.black_columns(y), want) << "row " << y;
    }
  }
}

TEST_F(DbplotWindow, DataLineSitsAtItsScreenValue) {
  const float nan = NAN;
  struct {
    const char* mode;
    std::vector<float> powers;
    std::vector<int> y;  // of each run; past 276 it is clipped away
  } cases[] = {
      // The maximum on the top line, half power at 253, zero power and a
      // NaN (the maximum takes no notice of it) on the bottom line.
      {"", {0, 2e6, 1e6, 5e5, 2e5, nan, 1, 2e6}, {10, 266, 253, 240, 223, 10, 10, 266}},
      // 1e6 is 0 dB at this length (n = 1024), 2e6 lies above the plot,
      // an infinite power far past the int range.
      {"-a", {0, 2e6, 1e6, 5e5, 2e5, nan, 1, inf}, {10, 278, 266, 253, 236, 10, 10, 1 << 30}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.mode);
    write_file(p("f.fft"), runs(c.powers));
    Shot s = plot({c.mode, p("f.fft")});
    ASSERT_EQ(s.pic.w, 1044);
    for (int j = 0; j < 8; j++) {
      std::set<int> want = grid_rows(1024);
      for (int y : {c.y[j] - 1, c.y[j]})
        if (y < height) want.insert(y);
      EXPECT_EQ(s.pic.black_rows(run_column(j)), want) << "run " << j;
    }
  }
}

TEST_F(DbplotWindow, FlagWordIsJudgedByItsSecondCharacter) {
  write_file(p("f.fft"), runs({0, 2e6, 1e6, 5e5, 2e5, 1, 1, 1}));
  struct {
    std::vector<std::string> args;
    int y;  // of the run at power 5e5: -3 dB absolutely, -6 dB of the maximum
  } cases[] = {
      {{"-a"}, 253}, {{"xa"}, 253}, {{"-b"}, 240}, {{"a"}, 240}, {{""}, 240}, {{}, 240},
  };
  for (auto& c : cases) {
    auto args = c.args;
    args.push_back(p("f.fft"));
    Shot s = plot(args);
    ASSERT_EQ(s.pic.w, 1044);
    std::set<int> want = grid_rows(1024);
    want.insert({c.y - 1, c.y});
    EXPECT_EQ(s.pic.black_rows(run_column(3)), want) << "flag word '" << (args.size() > 1 ? args[0] : "") << "'";
  }
}

TEST_F(DbplotWindow, NyquistAndALoneLastValueChangeNothing) {
  std::vector<float> powers{4, 2e6, 1e6, 5e5, 2e5, 3, 1, 2};
  write_file(p("f.fft"), runs(powers));
  Picture want = plot({p("f.fft")}).pic;
  ASSERT_EQ(want.w, 1044);
  for (std::string variant : {runs(powers, 1e30f), runs(powers, inf), runs(powers, NAN), runs(powers) + be({1e30f}),
                              runs(powers) + "\x7f\x7f\x7f"}) {
    write_file(p("f.fft"), variant);
    EXPECT_TRUE(plot({p("f.fft")}).pic == want) << variant.size();
  }
}

TEST_F(DbplotWindow, AllZeroFrameLiesOnTheBottomLineInBothModes) {
  write_file(p("f.fft"), be(std::vector<float>(200, 0)));
  Picture normalised = plot({p("f.fft")}).pic, absolute = plot({"-a", p("f.fft")}).pic;
  EXPECT_TRUE(normalised == absolute);
  EXPECT_EQ(normalised.black_rows(16), grid_rows(100));
}

TEST_F(DbplotWindow, ALongPathIsCutInTheTitleOnly) {
  std::string dir = p(std::string(250, 'd')), path = dir + "/" + std::string(250, 'f') + ".fft";
  ASSERT_GT(path.size(), 511u);
  mkdir(dir.c_str(), 0777);
  write_file(path, be({1, 2, 3, 4}));
  Shot s = plot({path});
  EXPECT_EQ(s.name, path.substr(0, 511));
  EXPECT_EQ(s.pic.w, 22);
}

}  // namespace

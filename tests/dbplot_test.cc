// dbplot end to end: its messages, and its plot read back from a real window
// on a private Xvfb server drawn by Mesa's software renderer.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <thread>

#include "testkit.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

using namespace testkit;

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
  // Its exit status once it has ended within `seconds`.
  std::optional<int> status(int seconds) {
    for (int i = 0; pid > 0 && i < seconds * 20; i++) {
      int st;
      if (waitpid(pid, &st, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }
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
  explicit Xvfb(std::vector<std::string> extra = {}, std::string screen = "1280x1024x24") {
    std::vector<std::string> argv{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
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

// dbplot running on a display, and a connection of our own to it that reads
// its window and acts on it as a person would.
struct Session {
  Child plot;
  Display* d = nullptr;
  std::string line;   // the first line dbplot printed
  std::string error;  // why there is no plot

  Session(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> argv{std::string(BIN_DIR) + "/dbplot"};
    argv.insert(argv.end(), args.begin(), args.end());
    start(plot, argv, {"DISPLAY=" + display, "LIBGL_ALWAYS_SOFTWARE=1"}, 1);
    auto l = read_line(plot.out, 30);
    if (!l) {
      error = "dbplot printed no line";
      return;
    }
    line = *l;
    XSetErrorHandler(ignore_x_errors);
    d = XOpenDisplay(display.c_str());
    if (!d) error = "cannot open " + display;
  }
  Session(const Session&) = delete;
  ~Session() { disconnect(); }
  void disconnect() {
    if (d) XCloseDisplay(d);
    d = nullptr;
  }

  // The plot window: the root's one child.
  Window window() {
    Window root, up, *kids = nullptr;
    unsigned nkids = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &up, &kids, &nkids);
    Window w = nkids == 1 ? kids[0] : 0;
    if (kids) XFree(kids);
    return w;
  }

  // The window once it shows a whole plot (margins white, only black and
  // white, the same twice), `w` by `h` when they are given.
  std::optional<Picture> picture(int w = 0, int h = 0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::optional<Picture> last;
    std::string state;
    while (d && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Window win = window();
      XWindowAttributes wa;
      state = "windows: " + std::string(win ? "1" : "not 1");
      if (!win || !XGetWindowAttributes(d, win, &wa) || wa.map_state != IsViewable) continue;
      state = "size " + std::to_string(wa.width) + "x" + std::to_string(wa.height);
      if ((w && wa.width != w) || (h && wa.height != h)) continue;
      XImage* im = XGetImage(d, win, 0, 0, unsigned(wa.width), unsigned(wa.height), AllPlanes, ZPixmap);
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
      if (whole && last && *last == p) return p;
      state = whole ? "changing" : "not black and white with white margins";
      last = whole ? std::optional(p) : std::nullopt;
    }
    error = "no whole plot within 30 s: " + state;
    return std::nullopt;
  }

  std::string name() {
    char* name = nullptr;
    std::string s;
    if (XFetchName(d, window(), &name) && name) s = name, XFree(name);
    return s;
  }
  // The title once it is `want`, or the last one seen.
  std::string name_once(const std::string& want) {
    std::string s;
    for (int i = 0; i < 200 && (s = name()) != want; i++) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return s;
  }

  // Events as the server would deliver them; the pointer moves for real.
  void send(XEvent& e, long mask) {
    e.xany.display = d;
    e.xany.window = window();
    XSendEvent(d, e.xany.window, False, mask, &e);
    XFlush(d);
  }
  void key(KeySym sym) {
    XEvent e{};
    e.xkey.type = KeyPress;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.same_screen = True;
    e.xkey.keycode = XKeysymToKeycode(d, sym);
    send(e, KeyPressMask);
  }
  void button(int type, unsigned b, int x, int y = 100) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.same_screen = True;
    e.xbutton.button = b;
    e.xbutton.x = e.xbutton.x_root = x;
    e.xbutton.y = e.xbutton.y_root = y;
    send(e, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
  }
  void drag(int from, int to) {
    button(ButtonPress, Button1, from);
    XEvent e{};
    e.xmotion.type = MotionNotify;
    e.xmotion.root = DefaultRootWindow(d);
    e.xmotion.same_screen = True;
    e.xmotion.state = Button1Mask;
    e.xmotion.x = e.xmotion.x_root = to;
    e.xmotion.y = e.xmotion.y_root = 100;
    send(e, PointerMotionMask);
    button(ButtonRelease, Button1, to);
  }
  void close() {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    send(e, NoEventMask);
  }
  void pointer(int x, int y) {
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
    XFlush(d);
  }
  void resize(int w, int h) {
    XResizeWindow(d, window(), unsigned(w), unsigned(h));
    XFlush(d);
  }

  // User and system CPU time the program has used so far.
  double cpu_seconds() const {
    std::ifstream f("/proc/" + std::to_string(plot.pid) + "/stat");
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 15 && f >> field; i++)
      if (i >= 14) ticks += std::stol(field);
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
  }
};

// Runs dbplot on `display`, reads its window once it shows a whole plot,
// then stops it.
std::optional<Shot> show(const std::string& display, const std::vector<std::string>& args, std::string& error) {
  Session s(display, args);
  if (!s.error.empty()) return error = s.error, std::nullopt;
  auto pic = s.picture();
  if (!pic) return error = s.error, std::nullopt;
  Shot shot{s.line, s.name(), false, *pic};
  s.disconnect();
  shot.alive = s.plot.running();
  return shot;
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

class Dbplot : public TempDir {
 protected:
  // The names in the test's directory.
  std::set<std::string> files() const {
    std::set<std::string> s;
    for (auto& e : std::filesystem::directory_iterator(dir_)) s.insert(e.path().filename());
    return s;
  }
};

class DbplotWindow : public Dbplot {
 protected:
  static void SetUpTestSuite() { x_ = new Xvfb; }
  static void TearDownTestSuite() { delete x_; }
  void SetUp() override {
    Dbplot::SetUp();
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

// Pixels a line two pixels wide covers across, centred at x in window
// pixels: the two whose centres lie within one pixel of it, in a window
// `size` pixels across.
std::set<int> line_pixels(double x, int size) {
  std::set<int> s;
  for (int c = int(std::ceil(x - 1.5)); c < x + 0.5; c++)
    if (c >= 0 && c < size) s.insert(c);
  return s;
}

// Where the grid of a plot of n points falls in a window w by h: the
// columns of its vertical lines and the rows of its horizontal ones, the
// projection of n + 20 by 276 units stretched to the window.
std::set<int> stretched_columns(int n, int w) {
  std::set<int> s;
  for (int i = 0; i <= 8; i++) s.merge(line_pixels((10 + std::int64_t(n) * i / 8) * double(w) / (n + 20), w));
  return s;
}
std::set<int> stretched_rows(int h) {
  std::set<int> s;
  for (int y : {10, 74, 138, 202, 266}) s.merge(line_pixels(y * double(h) / height, h));
  return s;
}

// A frame of n points, all zero but the given powers.
std::string peaks(int n, const std::vector<std::pair<int, float>>& at) {
  std::vector<float> v(std::size_t(2 * n), 0);
  for (auto [k, power] : at) v[std::size_t(k ? 2 * k : 0)] = std::sqrt(power);
  return be(v);
}

// Rows from `from` to `to`.
std::set<int> span(int from, int to) {
  std::set<int> s;
  for (int y = from; y <= to; y++) s.insert(y);
  return s;
}

TEST_F(DbplotWindow, ResizeStretchesThePlot) {
  write_file(p("f.fft"), be(std::vector<float>(2000, 0)));  // the grid alone
  Session s(x_->display, {"-a", p("f.fft")});
  ASSERT_EQ(s.error, "");
  auto first = s.picture(1020, height);
  ASSERT_TRUE(first) << s.error;
  for (auto [w, h] : {std::pair{700, 552}, {1200, 200}, {1020, height}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    s.resize(w, h);
    auto pic = s.picture(w, h);
    ASSERT_TRUE(pic) << s.error;
    // A row and a column inside the first cell of the grid.
    EXPECT_EQ(pic->black_columns(int(106.0 * h / height)), stretched_columns(1000, w));
    EXPECT_EQ(pic->black_rows(int(72.0 * w / 1020)), stretched_rows(h));
    if (w == 1020 && h == height) {
      EXPECT_TRUE(*pic == *first);
    }
  }
}

TEST_F(DbplotWindow, TitleReadsOutThePointUnderThePointer) {
  // Run j holds points 128j to 128j + 127, from column 10 + 128j on.
  write_file(p("f.fft"), runs({4, 2e6, 1e6, 5e5, 2e5, 3, 1, 2}));
  std::string path = p("f.fft");
  struct {
    std::string mode;
    std::vector<std::pair<int, std::string>> at;  // column, title after the path
  } cases[] = {
      {"",
       {{10, "  DC  -57.0 dB"},
        {202, "  bin 192  0.0 dB"},
        {458, "  bin 448  -6.0 dB"},
        {842, "  bin 832  -63.0 dB"},  // under the floor of the picture
        {9, ""},                       // the margins
        {1034, ""}}},
      {"-a", {{458, "  bin 448  -3.0 dB"}, {202, "  bin 192  3.0 dB"}, {1033, "  bin 1023  -57.0 dB"}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Session s(x_->display, {c.mode, path});
    auto before = s.picture();
    ASSERT_TRUE(before) << s.error;
    for (auto& [x, want] : c.at) {
      s.pointer(x, 100);
      EXPECT_EQ(s.name_once(path + want), path + want) << "x = " << x;
    }
    s.pointer(640, 900);  // off the window
    EXPECT_EQ(s.name_once(path), path);
    EXPECT_TRUE(s.picture() == before);
  }
}

TEST_F(DbplotWindow, WheelZoomsDragPansHomeShowsTheWhole) {
  write_file(p("f.fft"), runs({4, 2e6, 1e6, 5e5, 2e5, 3, 1, 2}));
  Session s(x_->display, {p("f.fft")});
  auto whole = s.picture();
  ASSERT_TRUE(whole) << s.error;
  std::string name = p("f.fft");
  // Column 458 begins at point 448; zoomed in twice as far around it, the
  // plot shows points 224 to 736, two columns a point.
  s.button(ButtonPress, Button4, 458);
  s.pointer(458, 100);
  EXPECT_EQ(s.name_once(name + "  bin 448  -6.0 dB"), name + "  bin 448  -6.0 dB");
  s.pointer(558, 100);
  EXPECT_EQ(s.name_once(name + "  bin 498  -6.0 dB"), name + "  bin 498  -6.0 dB");
  auto zoomed = s.picture();
  ASSERT_TRUE(zoomed) << s.error;
  // Run 3 (-6 dB, row 240) now ends at point 512, column 10 + 2 * 288.
  EXPECT_TRUE(zoomed->black(583, 240));
  EXPECT_FALSE(zoomed->black(588, 240));
  for (int x : stretched_columns(1024, 1044)) EXPECT_TRUE(zoomed->black(x, 100)) << "grid at " << x;

  // Dragged 200 pixels left: points 324 on.
  s.drag(600, 400);
  s.pointer(458, 100);
  EXPECT_EQ(s.name_once(name + "  bin 548  -10.0 dB"), name + "  bin 548  -10.0 dB");
  int i = 0;
  for (KeySym home : {XK_Home, XK_0}) {
    SCOPED_TRACE(i);
    s.key(home);
    std::string want = name + "  bin " + std::to_string(548 + i) + "  -10.0 dB";
    s.pointer(558 + i++, 100);
    EXPECT_EQ(s.name_once(want), want);
    EXPECT_TRUE(s.picture() == whole);
    s.button(ButtonPress, Button4, 300);
    s.button(ButtonPress, Button4, 300);
  }
  // Out as far as it goes is the whole frame again: column 300, point 290.
  for (int out = 0; out < 3; out++) s.button(ButtonPress, Button5, 300);
  EXPECT_EQ(s.name_once(name + "  bin 290  -3.0 dB"), name + "  bin 290  -3.0 dB");
  EXPECT_TRUE(s.picture() == whole);
}

TEST_F(DbplotWindow, AnUnmappedWindowIsMappedAndDrawnAgain) {
  write_file(p("f.fft"), runs({4, 2e6, 1e6, 5e5, 2e5, 3, 1, 2}));
  Session s(x_->display, {p("f.fft")});
  auto first = s.picture();
  ASSERT_TRUE(first) << s.error;
  XUnmapWindow(s.d, s.window());
  XFlush(s.d);
  EXPECT_TRUE(s.picture() == first) << s.error;
}

TEST_F(DbplotWindow, KeysAndTheWindowManagersCloseEndIt) {
  write_file(p("f.fft"), be({1, 2, 3, 4}));
  for (int how : {0, 1, 2}) {
    SCOPED_TRACE(how);
    Session s(x_->display, {p("f.fft")});
    ASSERT_TRUE(s.picture()) << s.error;
    if (how == 0) s.key(XK_q);
    if (how == 1) s.key(XK_Escape);
    if (how == 2) s.close();
    EXPECT_EQ(s.plot.status(10), 0);
  }
}

TEST_F(DbplotWindow, SavesTheWindowsPictureAsPng) {
  write_file(p("f.fft"), runs({4, 2e6, 1e6, 5e5, 2e5, 3, 1, 2}));
  Session s(x_->display, {p("f.fft")});
  ASSERT_TRUE(s.picture()) << s.error;
  s.resize(700, 400);  // a picture of its own, the points denser than pixels
  auto pic = s.picture(700, 400);
  ASSERT_TRUE(pic) << s.error;
  s.key(XK_s);
  EXPECT_EQ(read_line(s.plot.out, 30), "Saved " + p("f.fft.png") + "\n");
  // 700 by 400, 8-bit RGB, as its header says.
  EXPECT_EQ(bits_of(read_file(p("f.fft.png")).substr(0, 28)),
            (std::vector<std::uint32_t>{0x89504e47, 0x0d0a1a0a, 13, 0x49484452, 700, 400, 0x08020000}));
  std::string rgb = sh("convert " + p("f.fft.png") + " rgb:-").out;
  ASSERT_EQ(rgb.size(), std::size_t(700 * 400 * 3));
  Picture png{700, 400, {}};
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    png.px.push_back(std::uint32_t(std::uint8_t(rgb[i])) << 16 | std::uint32_t(std::uint8_t(rgb[i + 1])) << 8 |
                     std::uint8_t(rgb[i + 2]));
  EXPECT_TRUE(png == *pic);
  EXPECT_EQ(files(), (std::set<std::string>{"f.fft", "f.fft.png"}));

  // Where the file cannot be put (a directory stands there) it says so and
  // the window stays.
  std::filesystem::remove(p("f.fft.png"));
  mkdir(p("f.fft.png").c_str(), 0777);
  s.key(XK_s);
  EXPECT_EQ(read_line(s.plot.out, 30), "Can't write " + p("f.fft.png") + "\n");
  EXPECT_TRUE(s.picture() == pic);
  EXPECT_TRUE(std::filesystem::is_empty(p("f.fft.png")));
  EXPECT_EQ(files(), (std::set<std::string>{"f.fft", "f.fft.png"}));
}

TEST_F(DbplotWindow, IdleCostsNoCpu) {
  write_file(p("f.fft"), runs({4, 2e6, 1e6, 5e5, 2e5, 3, 1, 2}));
  Session s(x_->display, {p("f.fft")});
  ASSERT_TRUE(s.picture()) << s.error;
  double before = s.cpu_seconds();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_LT(s.cpu_seconds() - before, 0.3);  // CPU time: the machine's load does not count
  EXPECT_TRUE(s.plot.running());
}

TEST_F(DbplotWindow, FramesAtTheEdgesOfSinglePrecision) {
  // Each shows the shape of the frame it stands for, strongest on top.
  std::vector<float> powers{4, 2e6, 1e6, 5e5, 2e5, 3, 1, 2};
  auto scaled = [&](float f) {
    std::vector<float> v;
    for (auto b : bits_of(runs(powers))) v.push_back(std::bit_cast<float>(b) * f);
    return be(v);
  };
  auto nan_dc = runs(powers);
  nan_dc.replace(0, 4, be({NAN}));
  auto dc0 = runs(powers);
  dc0.replace(0, 4, be({0}));
  auto huge = runs(powers);  // its other points at -320 dB and below
  huge.replace(8 * 300, 4, be({2e19f}));
  struct {
    const char* what;
    std::string frame, like;
  } cases[] = {
      {"every value times 1e20", scaled(1e20f), runs(powers)},
      {"every value times 1e-30", scaled(1e-30f), runs(powers)},
      {"a NaN DC value", nan_dc, dc0},
      {"a bin of 2e19", huge, peaks(1024, {{300, 1}})},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(p("f.fft"), c.frame);
    Picture got = plot({p("f.fft")}).pic;
    write_file(p("f.fft"), c.like);
    EXPECT_TRUE(got == plot({p("f.fft")}).pic);
  }
}

// A smaller screen than the frame is wide: the window takes the screen's
// width, and each column shows every point it covers.
TEST_F(Dbplot, AFrameWiderThanTheScreenFitsIt) {
  Xvfb narrow({}, "640x480x24");
  ASSERT_EQ(narrow.error, "");
  struct {
    int n;
    std::vector<std::pair<int, float>> peaks;  // a point of power 1 at 0 dB, 0.1 at -10 dB
  } cases[] = {
      {4096, {{3003, 1}, {1000, 0.1f}}},  // 8,192 values: once 4,116 pixels wide
      {70000, {{69000, 1}, {40000, 0.1f}}},  // 140,000: once a picture of the first 4,464 points
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.n);
    write_file(p("f.fft"), peaks(c.n, c.peaks));
    Session s(narrow.display, {p("f.fft")});
    auto pic = s.picture();
    ASSERT_TRUE(pic) << s.error;
    EXPECT_EQ(pic->w, 640);
    EXPECT_EQ(pic->h, height);
    // Down the middle of the third row of cells: the grid and the peaks.
    std::set<int> middle = stretched_columns(c.n, 640);
    for (auto [k, power] : c.peaks) {
      // The column of the point's own position holds every point it
      // covers: a line from the bottom up to the peak, two pixels wide.
      int x = int(std::floor((10 + k) * 640.0 / (c.n + 20)));
      std::set<int> want = span(9, power == 1 ? 265 : 222);  // peaks at rows 266 and 223
      want.merge(grid_rows(c.n));
      EXPECT_EQ(pic->black_rows(x - 1), want) << "point " << k;
      EXPECT_EQ(pic->black_rows(x), want) << "point " << k;
      middle.insert({x - 1, x});
    }
    EXPECT_EQ(pic->black_columns(170), middle);
  }
}

TEST_F(Dbplot, ALostDisplayIsOneLine) {
  write_file(p("f.fft"), be({1, 2, 3, 4}));
  Xvfb own;
  ASSERT_EQ(own.error, "");
  Session s(own.display, {p("f.fft")});
  ASSERT_TRUE(s.picture()) << s.error;
  s.disconnect();
  own.proc.stop();
  EXPECT_EQ(read_line(s.plot.out, 30), "Lost display " + own.display + "\n");
  EXPECT_EQ(s.plot.status(10), 1);
}

}  // namespace

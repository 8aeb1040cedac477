// Window tests: a private X server, a program run on it, and a connection of
// our own that reads its window's pixels and title and acts on it as a
// person would.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testkit {

// A process that dies with the test, whatever ends the test.
struct Child {
  pid_t pid = -1;
  int out = -1;  // its standard output, or its -displayfd for Xvfb
  Child() = default;
  Child(const Child&) = delete;
  ~Child() { stop(); }
  void stop();
  bool running() const;
  // Its exit status once it has ended within `seconds`.
  std::optional<int> status(int seconds);
};

// How a child starts: what it reads, where, with what added to its
// environment; its fd `out_fd` writes into Child::out.
struct Start {
  std::vector<std::string> argv;
  std::vector<std::string> env;
  int out_fd = 1;
  int in_fd = -1;   // its standard input, or /dev/null
  std::string dir;  // its working directory, or ours
};
void start(Child& c, const Start& s);

// One line from fd, or nothing when none comes within `seconds`.
std::optional<std::string> read_line(int fd, int seconds);

// A private X server on a display number nobody else holds. It must not
// reset when one program has gone and the next has not yet connected.
struct Xvfb {
  Child proc;
  std::string display;
  std::string error;
  explicit Xvfb(std::vector<std::string> extra = {}, std::string screen = "1280x1024x24");
};

// A window's pixels, y counted upward from the bottom row as in a plot.
struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;  // top row first, 0xRRGGBB
  // Outside the picture, no colour at all.
  std::uint32_t at(int x, int y) const {
    return x >= 0 && y >= 0 && x < w && y < h ? px[std::size_t((h - 1 - y) * w + x)] : 0x1000000;
  }
  bool black(int x, int y) const { return at(x, y) == 0; }
  // The columns of row y, and the rows of column x, of one colour.
  std::set<int> columns(int y, std::uint32_t colour = 0) const;
  std::set<int> rows(int x, std::uint32_t colour = 0) const;
  // How many pixels of the colour lie in the box [x0, x1) by [y0, y1).
  int count(std::uint32_t colour, int x0, int y0, int x1, int y1) const;
  bool operator==(const Picture&) const = default;
};

// A program running on a display, with its first line of output, and our
// own connection to its window: the root's one child.
struct Session {
  Child proc;
  Display* d = nullptr;
  std::string line;   // the first line it printed
  std::string error;  // why there is no window to read

  Session(const std::string& display, Start s);
  Session(const Session&) = delete;
  ~Session() { disconnect(); }
  void disconnect();

  Window window();
  // The window once it shows a whole picture (its corners white, the same
  // twice), `w` by `h` when they are given; or, with `from`, once it shows
  // another than that.
  std::optional<Picture> picture(int w = 0, int h = 0);
  std::optional<Picture> picture_after(const Picture& from);
  bool mapped();

  std::string name();
  // The title once it is `want`, or the last one seen.
  std::string name_once(const std::string& want);
  // A property of the window, as 32-bit items or as text.
  std::vector<long> cardinals(const char* property);
  std::string text(const char* property);

  // Events as the server would deliver them; the pointer moves for real.
  void key(unsigned long keysym, unsigned state = 0);
  void button(int type, unsigned b, int x, int y = 100);
  void motion(int x, int y = 100, unsigned state = 0);
  void drag(int from, int to);
  void close();
  void pointer(int x, int y);
  void resize(int w, int h);

  // User and system CPU time the program has used so far.
  double cpu_seconds() const;

 private:
  void send(XEvent& e, long mask);
};

// The pixels of `text` in the server's core font `fixed`, as offsets from
// the left end of its baseline, y up; as glXUseXFont lays them, the row
// below the baseline is row 0.
std::set<std::pair<int, int>> glyph_pixels(Display* d, const std::string& text);

}  // namespace testkit

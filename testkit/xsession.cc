/*
 * Runs programs under a virtual X server for tests and watches them there. start forks a child
 * whose line-oriented output comes back through a pipe. Xvfb reads its display number from that
 * pipe. Session starts the program with DISPLAY set, waits for its first line, then connects. It
 * treats the root's only child as the program's window, polls it for a picture that has settled,
 * and sends it synthetic input events.
 */
#include "xsession.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace testkit {

namespace {

using Clock = std::chrono::steady_clock;
// The polling interval of every wait in this file.
const auto tick = std::chrono::milliseconds(25);

// Installed so that an X error does not end the test through Xlib's default handler, which exits.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Kills and reaps the child so no zombie remains. It resets both fields, so calling it again does
// nothing.
void Child::stop() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (out >= 0) close(out);
  pid = -1, out = -1;
}

// waitpid with WNOHANG returns 0 only while the child is still alive.
bool Child::running() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

// Polls every tick for up to `seconds`. On exit it clears pid so that stop will not signal a
// reused pid. The result is the exit status, or 128 + signal (a SIGSEGV gives 139). It is nullopt
// on timeout or when there is no child.
std::optional<int> Child::status(int seconds) {
  for (auto end = Clock::now() + std::chrono::seconds(seconds); pid > 0 && Clock::now() < end;) {
    int st;
    if (waitpid(pid, &st, WNOHANG) == pid) {
      pid = -1;
      return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    std::this_thread::sleep_for(tick);
  }
  return std::nullopt;
}

void start(Child& c, const Start& s) {
  int p[2];
  // O_CLOEXEC makes sure only the end deliberately placed on out_fd survives exec.
  if (pipe2(p, O_CLOEXEC)) std::abort();
  pid_t parent = getpid();
  c.pid = fork();
  if (c.pid == 0) {
    // The child is killed if the test process dies.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before prctl took effect, so the child checks it is still the
    // parent's.
    if (getppid() != parent) _exit(127);
    if (!s.dir.empty() && chdir(s.dir.c_str()) != 0) _exit(127);
    // If the write end already has out_fd's number, dup2 would do nothing and leave close-on-exec
    // set, so the flag is cleared instead.
    if (p[1] == s.out_fd) fcntl(s.out_fd, F_SETFD, 0);
    else dup2(p[1], s.out_fd);
    int null = open("/dev/null", O_RDWR);
    // Standard input comes from in_fd or /dev/null. Standard output goes to /dev/null unless it is
    // the pipe.
    dup2(s.in_fd >= 0 ? s.in_fd : null, 0);
    if (s.out_fd != 1) dup2(null, 1);
    // putenv keeps pointers into s.env, which stays alive until exec.
    for (auto& e : s.env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> a;
    for (auto& w : s.argv) a.push_back(const_cast<char*>(w.c_str()));
    a.push_back(nullptr);
    // execvp searches PATH. On failure the child exits with 127, as a shell does for a missing
    // command.
    execvp(a[0], a.data());
    _exit(127);
  }
  // The parent keeps only the read end, so read_line sees end of file when the child exits.
  close(p[1]);
  c.out = p[0];
}

// Reads one byte at a time so nothing past the newline is consumed. The deadline covers the whole
// line. The result keeps its '\n', and is nullopt on timeout, end of file or error.
std::optional<std::string> read_line(int fd, int seconds) {
  auto end = Clock::now() + std::chrono::seconds(seconds);
  std::string line;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    pollfd pf{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&pf, 1, int(left.count())) <= 0) return std::nullopt;
    char ch;
    if (read(fd, &ch, 1) != 1) return std::nullopt;
    line.push_back(ch);
    if (ch == '\n') return line;
  }
}

// -displayfd 3 has Xvfb write its display number and a newline to descriptor 3, which start routes
// into the pipe; "1\n" becomes ":1". -noreset keeps the server from resetting when its last client
// leaves.
Xvfb::Xvfb(std::vector<std::string> extra, std::string screen) {
  std::vector<std::string> argv{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  Start s;
  s.argv = argv;
  s.out_fd = 3;
  start(proc, s);
  auto n = read_line(proc.out, 30);
  if (!n) error = "Xvfb did not start";
  else display = std::string(":").append(*n, 0, n->size() - 1);
}

// Colours compare as 0xRRGGBB, as grab masks them.
std::set<int> Picture::columns(int y, std::uint32_t colour) const {
  std::set<int> s;
  for (int x = 0; x < w; x++)
    if (at(x, y) == colour) s.insert(x);
  return s;
}

std::set<int> Picture::rows(int x, std::uint32_t colour) const {
  std::set<int> s;
  for (int y = 0; y < h; y++)
    if (at(x, y) == colour) s.insert(y);
  return s;
}

// Counts within the half-open rectangle [x0, x1) by [y0, y1), clipped to the picture; x0 = -5 and
// x1 = 3 count columns 0 to 2.
int Picture::count(std::uint32_t colour, int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, h); y++)
    for (int x = std::max(x0, 0); x < std::min(x1, w); x++) n += at(x, y) == colour;
  return n;
}

// LIBGL_ALWAYS_SOFTWARE makes Mesa render in software. The first line the program writes to the
// pipe marks it ready; only then does the session connect, with X errors ignored.
Session::Session(const std::string& display, Start s) {
  s.env.push_back("DISPLAY=" + display);
  s.env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
  start(proc, s);
  auto l = read_line(proc.out, 30);
  if (!l) {
    error = "the program printed no line";
    return;
  }
  line = *l;
  XSetErrorHandler(ignore_x_errors);
  d = XOpenDisplay(display.c_str());
  if (!d) error = "cannot open " + display;
}

void Session::disconnect() {
  if (d) XCloseDisplay(d);
  d = nullptr;
}

// Returns 0 unless the root has exactly one child.
Window Session::window() {
  Window root, up, *kids = nullptr;
  unsigned nkids = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &up, &kids, &nkids);
  Window w = nkids == 1 ? kids[0] : 0;
  if (kids) XFree(kids);
  return w;
}

bool Session::mapped() {
  XWindowAttributes wa;
  Window w = window();
  return w && XGetWindowAttributes(d, w, &wa) && wa.map_state == IsViewable;
}

namespace {

// The window's picture now, if it is `w` by `h` (any size for 0) and shows.
std::optional<Picture> grab(Display* d, Window win, int w, int h, std::string& state) {
  XWindowAttributes wa;
  // state records why a grab failed, for the caller's error message.
  state = win ? "not mapped" : "no window";
  if (!win || !XGetWindowAttributes(d, win, &wa) || wa.map_state != IsViewable) return std::nullopt;
  state = "size " + std::to_string(wa.width) + "x" + std::to_string(wa.height);
  if ((w && wa.width != w) || (h && wa.height != h)) return std::nullopt;
  XImage* im = XGetImage(d, win, 0, 0, unsigned(wa.width), unsigned(wa.height), AllPlanes, ZPixmap);
  if (!im) return std::nullopt;
  Picture p{wa.width, wa.height, {}};
  p.px.reserve(std::size_t(p.w) * std::size_t(p.h));
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) p.px.push_back(std::uint32_t(XGetPixel(im, x, y)) & 0xffffff);
  XDestroyImage(im);
  // Before the first drawing the window shows its background, black.
  state = "margins not white";
  if (p.at(0, 0) != 0xffffff || p.at(p.w - 1, 0) != 0xffffff || p.at(0, p.h - 1) != 0xffffff ||
      p.at(p.w - 1, p.h - 1) != 0xffffff)
    return std::nullopt;
  return p;
}

}  // namespace

// Returns only when two grabs a tick apart are equal, so a half-drawn window is never returned. A
// width or height of 0 accepts any size.
std::optional<Picture> Session::picture(int w, int h) {
  std::optional<Picture> last;
  std::string state;
  for (auto end = Clock::now() + std::chrono::seconds(30); d && Clock::now() < end;) {
    std::this_thread::sleep_for(tick);
    auto p = grab(d, window(), w, h, state);
    if (p && last && *last == *p) return p;
    state = p ? "changing" : state;
    last = p;
  }
  error = "no whole picture within 30 s: " + state;
  return std::nullopt;
}

std::optional<Picture> Session::picture_after(const Picture& from) {
  std::optional<Picture> last;
  std::string state;
  for (auto end = Clock::now() + std::chrono::seconds(30); d && Clock::now() < end;) {
    std::this_thread::sleep_for(tick);
    auto p = grab(d, window(), 0, 0, state);
    // A picture equal to `from` is discarded, and so is last below, so two fresh equal grabs that
    // differ from it are needed.
    if (p && *p == from) p.reset(), state = "unchanged";
    if (p && last && *last == *p) return p;
    state = p ? "changing" : state;
    last = p;
  }
  error = "no other picture within 30 s: " + state;
  return std::nullopt;
}

std::string Session::name() {
  char* name = nullptr;
  std::string s;
  if (XFetchName(d, window(), &name) && name) s = name, XFree(name);
  return s;
}

// Polls for up to 10 s until the name equals `want`. It returns the last name read, so the caller
// can compare and report it.
std::string Session::name_once(const std::string& want) {
  std::string s;
  for (auto end = Clock::now() + std::chrono::seconds(10); (s = name()) != want && Clock::now() < end;)
    std::this_thread::sleep_for(tick);
  return s;
}

namespace {

// A property of a window: its items of `format` bits, as bytes.
std::string property(Display* d, Window w, const char* name, int want_format) {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::string s;
  // Reads at most 1024 items without deleting the property, and keeps the bytes only when the
  // format matches.
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, AnyPropertyType, &type, &format, &n,
                         &after, &data) == Success &&
      data && format == want_format)
    s.assign(reinterpret_cast<char*>(data), n * (format == 32 ? sizeof(long) : 1));  // Xlib's 32 bits are longs
  if (data) XFree(data);
  return s;
}

}  // namespace

// Each 32-bit item arrives as a long, so the byte count divides exactly.
std::vector<long> Session::cardinals(const char* name) {
  std::string bytes = property(d, window(), name, 32);
  std::vector<long> v(bytes.size() / sizeof(long));
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), bytes.size());
  return v;
}

std::string Session::text(const char* name) { return property(d, window(), name, 8); }

// XSendEvent marks the event as sent. With NoEventMask it goes to the client that created the
// window.
void Session::send(XEvent& e, long mask) {
  e.xany.display = d;
  e.xany.window = window();
  XSendEvent(d, e.xany.window, False, mask, &e);
  XFlush(d);
}

// The keysym is turned into this server's keycode.
void Session::key(unsigned long keysym, unsigned state) {
  XEvent e{};
  e.xkey.type = KeyPress;
  e.xkey.root = DefaultRootWindow(d);
  e.xkey.same_screen = True;
  e.xkey.keycode = XKeysymToKeycode(d, keysym);
  e.xkey.state = state;
  send(e, KeyPressMask);
}

// x and y are set as both window and root coordinates.
void Session::button(int type, unsigned b, int x, int y) {
  XEvent e{};
  e.xbutton.type = type;
  e.xbutton.root = DefaultRootWindow(d);
  e.xbutton.same_screen = True;
  e.xbutton.button = b;
  e.xbutton.x = e.xbutton.x_root = x;
  e.xbutton.y = e.xbutton.y_root = y;
  send(e, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
}

void Session::motion(int x, int y, unsigned state) {
  XEvent e{};
  e.xmotion.type = MotionNotify;
  e.xmotion.root = DefaultRootWindow(d);
  e.xmotion.same_screen = True;
  e.xmotion.state = state;
  e.xmotion.x = e.xmotion.x_root = x;
  e.xmotion.y = e.xmotion.y_root = y;
  send(e, PointerMotionMask);
}

// The motion at y 100 carries Button1Mask, as motion during a real drag does.
void Session::drag(int from, int to) {
  button(ButtonPress, Button1, from);
  motion(to, 100, Button1Mask);
  button(ButtonRelease, Button1, to);
}

// Sends the WM_DELETE_WINDOW client message a window manager sends when a window is closed.
void Session::close() {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  send(e, NoEventMask);
}

// Unlike the synthetic events, this moves the server's real pointer, relative to the root.
void Session::pointer(int x, int y) {
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
  XFlush(d);
}

void Session::resize(int w, int h) {
  XResizeWindow(d, window(), unsigned(w), unsigned(h));
  XFlush(d);
}

// Fields 14 and 15 of /proc/<pid>/stat are user and system time in clock ticks; 250 ticks at 100
// per second give 2.5 s.
double Session::cpu_seconds() const {
  std::ifstream f("/proc/" + std::to_string(proc.pid) + "/stat");
  std::string field;
  long ticks = 0;
  for (int i = 1; i <= 15 && f >> field; i++)
    if (i >= 14) ticks += std::stol(field);
  return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// Draws the text in the core "fixed" font on a 1-bit pixmap four pixels wider than the text. It
// returns the set pixels as (x, height above the baseline), or nothing if the font is missing.
std::set<std::pair<int, int>> glyph_pixels(Display* d, const std::string& text) {
  std::set<std::pair<int, int>> s;
  XFontStruct* f = XLoadQueryFont(d, "fixed");
  if (!f) return s;
  int w = XTextWidth(f, text.c_str(), int(text.size())) + 4, h = f->ascent + f->descent;
  Window root = DefaultRootWindow(d);
  Pixmap pm = XCreatePixmap(d, root, unsigned(w), unsigned(h), 1);
  GC gc = XCreateGC(d, pm, 0, nullptr);
  XSetForeground(d, gc, 0);
  XFillRectangle(d, pm, gc, 0, 0, unsigned(w), unsigned(h));
  XSetForeground(d, gc, 1);
  XSetFont(d, gc, f->fid);
  XDrawString(d, pm, gc, 0, f->ascent, text.c_str(), int(text.size()));
  XImage* im = XGetImage(d, pm, 0, 0, unsigned(w), unsigned(h), 1, XYPixmap);
  for (int y = 0; im && y < h; y++)
    for (int x = 0; x < w; x++)
      if (XGetPixel(im, x, y)) s.insert({x, f->ascent - y});
  if (im) XDestroyImage(im);
  XFreeGC(d, gc);
  XFreePixmap(d, pm);
  XFreeFont(d, f);
  return s;
}

}  // namespace testkit

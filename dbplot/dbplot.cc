// dbplot: frames as decibel plots in an X11 window, drawn with OpenGL:
// normalised to the strongest point, scaled absolutely or at full scale;
// up to eight frames together. It waits for events and draws when the
// window needs it; the keys, the wheel and dragging move the view and the
// levels shown, the title and a box beside the pointer read out the point
// under it, markers measure, and a file that changes is read again. With
// -o it draws one picture into a PNG file without any display.
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "args.h"
#include "draw.h"
#include "fail.h"
#include "follow.h"
#include "load.h"
#include "offscreen.h"
#include "output.h"
#include "picture.h"
#include "plot.h"
#include "readout.h"
#include "start.h"
#include "viewer.h"
#include "window.h"

using namespace frame;

namespace {

// The view the options describe.
void set_view(Plot& p, const Args& a) {
  if (a.log) p.view = with_log(p.view, true);
  double top = std::clamp(a.top, -1000.0, p.mode == Mode::normalised ? 0.0 : 1000.0);
  p.set_range({top, a.depth});
  double hz = p.hz_per_bin(-1), unit = hz > 0 ? hz : 1;
  if (a.ranged) p.view = show_range(p.view, a.from / unit, a.to / unit);
  p.mark = a.peak;
  if (a.marked && p.traces[0].n() > 0) {
    const Trace& t = p.traces[0];
    long k = long(std::lround(a.mark_at / unit / t.step));
    p.marker = {0, std::clamp(k, first_point(p.view), long(t.n() - 1))};
  }
}

// The picture the window would show, with its caption, into a PNG file.
int picture(const Plot& p, const Args& a) {
  int width = a.width ? a.width : std::min(std::max(p.n() + margins, min_window_width), max_picture_width);
  int height = a.height ? a.height : plot_height;
  const char* why = "";
  driver_memory_begins();
  bool drawn = offscreen_context(width, height, &why);
  Image im;
  if (drawn) {
    Typeface f = load_font();
    draw(p, f, width, height, {});
    im = read_pixels(width, height);
    release_font(f);
  }
  release_offscreen();
  driver_memory_ends();
  if (!drawn) fail("Can't draw without a display: %s\n", why);
  std::string png = png_of(with_caption(im, caption(p, -1, width)));
  if (png.empty() || !save_file(a.out, png)) fail("Can't write %s\n", a.out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  start();
  const char* name = argc > 0 ? argv[0] : "dbplot";
  Args a = parse_args(argc, argv);
  if (a.what == Args::usage) fail("%s%s%s", a.error.c_str(), a.error.empty() ? "" : "\n", usage(name, false).c_str());
  if (a.what == Args::help || a.what == Args::version) {
    std::fputs(a.what == Args::help ? usage(name, true).c_str() : "dbplot " VERSION "\n", stdout);
    flush_stdout();
    return 0;
  }

  // Watched before they are read: a change meanwhile is not missed.
  std::vector<std::unique_ptr<Follow>> follow;
  if (!a.out)
    for (const char* path : a.paths) follow.push_back(std::make_unique<Follow>(path));
  std::vector<Trace> traces;
  std::vector<bool> follows;
  for (const char* path : a.paths) {
    Loaded l = load_path(path, false);
    if (l.got == Load::too_long) too_long();
    if (l.got == Load::no_memory) out_of_memory();
    if (l.got != Load::frame && a.rate_word)
      fail("a path is wanted after -r %s\n%s", path, usage(name, false).c_str());
    if (l.got != Load::frame) fail("Can't open input file %s\n", path);
    traces.push_back({path, std::move(l.values), {}, {}, 1, {}});
    follows.push_back(l.regular);
  }
  Plot plot;
  plot.mode = a.mode;
  plot.rate = a.rate;
  plot.take(std::move(traces));
  set_view(plot, a);
  if (a.out) return picture(plot, a);
  // A pipe is read once; a file is followed.
  for (std::size_t j = 0; j < follow.size(); j++)
    if (!follows[j]) follow[j].reset();

  // The title buffer of old: the names cut to 511 bytes.
  std::string title = names(plot).substr(0, 511);
  int width = a.width ? a.width : std::max(plot.n() + margins, min_window_width);
  PlotWindow w = glSetup(width, a.height ? a.height : plot_height, title.c_str(), !a.width);
  Viewer viewer(w, plot, title, follows);
  // A message to a reader that has gone must not end the plot.
  signal(SIGPIPE, SIG_IGN);

  std::vector<pollfd> fds(1 + follow.size());
  for (;;) {
    // Everything queued is taken in before one drawing answers it all.
    while (XPending(w.dpy)) {
      XEvent e;
      XNextEvent(w.dpy, &e);
      if (!viewer.handle(e)) {
        release_font(w.font);
        return 0;
      }
    }
    viewer.settle();
    XFlush(w.dpy);
    if (XEventsQueued(w.dpy, QueuedAlready)) continue;
    int wait = -1;
    fds[0] = {ConnectionNumber(w.dpy), POLLIN, 0};
    for (std::size_t j = 0; j < follow.size(); j++) {
      fds[j + 1] = {follow[j] ? follow[j]->fd() : -1, POLLIN, 0};
      if (follow[j] && follow[j]->wait() >= 0) wait = wait < 0 ? follow[j]->wait() : std::min(wait, follow[j]->wait());
    }
    poll(fds.data(), fds.size(), wait);
    for (std::size_t j = 0; j < follow.size(); j++) {
      if (!follow[j]) continue;
      bool changed = fds[j + 1].revents && follow[j]->take();
      if (changed || follow[j]->due()) viewer.reload(int(j));
    }
  }
}

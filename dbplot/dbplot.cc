// dbplot: one frame as a decibel plot in an X11 window, drawn with OpenGL:
// normalised to its strongest point, or scaled absolutely. It waits for
// events and draws when the window needs it; the keys, the wheel and
// dragging move the view and the levels shown, the title reads out the
// point under the pointer, and a file that changes is read again.
#include <poll.h>

#include <cstdio>
#include <optional>

#include "args.h"
#include "follow.h"
#include "fail.h"
#include "frame.h"
#include "input.h"
#include "plot.h"
#include "start.h"
#include "viewer.h"
#include "window.h"

using namespace frame;

int main(int argc, char** argv) {
  start();
  const char* name = argc > 0 ? argv[0] : "dbplot";
  Args a = parse_args(argc, argv);
  if (a.what == Args::usage) fail("%s", usage(name, false).c_str());
  if (a.what == Args::help || a.what == Args::version) {
    std::fputs(a.what == Args::help ? usage(name, true).c_str() : "dbplot " VERSION "\n", stdout);
    flush_stdout();
    return 0;
  }

  char title[512];
  std::snprintf(title, sizeof title, "%s", a.path);  // the file is still opened by its whole path
  // Watched before it is read: a change meanwhile is not missed.
  std::optional<Follow> follow(std::in_place, a.path);
  auto in = Input::open(a.path);
  std::optional<Frame> f;
  if (in) f = in->load();
  if (!f) fail("Can't open input file %s\n", a.path);
  Plot plot;
  plot.absolute = a.absolute;
  plot.rate = a.rate;
  plot.take(std::move(*f));
  // A pipe is read once; a file is followed.
  bool follows = in->regular();
  if (!follows) follow.reset();
  in.reset();

  PlotWindow w = glSetup(plot.n(), plot_height, title);
  Viewer viewer(w, plot, a.path, title, follows);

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
    pollfd fds[2] = {{ConnectionNumber(w.dpy), POLLIN, 0}, {follow ? follow->fd() : -1, POLLIN, 0}};
    poll(fds, 2, follow ? follow->wait() : -1);
    if (!follow) continue;
    bool changed = fds[1].revents && follow->take();
    if (changed || follow->due()) viewer.reload();
  }
}

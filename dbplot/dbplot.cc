// dbplot: one frame as a decibel plot in an X11 window, drawn with OpenGL:
// normalised to its strongest point, or scaled absolutely. It waits for
// events and draws when the window needs it; keys, the wheel and dragging
// save, zoom and pan, and the title reads out the point under the pointer.
#include <X11/keysym.h>

#include <cstdio>
#include <string>
#include <vector>

#include "draw.h"
#include "fail.h"
#include "output.h"
#include "picture.h"
#include "read.h"
#include "scale.h"
#include "view.h"
#include "window.h"

using namespace frame;

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3)
    fail("useage: %s <-a> filein.fft\n"
         "        Displays Mag. Spectrum in GL/XWindow\n"
         "        -a causes absolute (non-normalized) display\n",
         argc > 0 ? argv[0] : "dbplot");

  // Only the flag word's second character counts; an empty word has none.
  int absolute = 0;
  const char* path = argv[1];
  if (argc == 3) {
    absolute = argv[1][0] != '\0' && argv[1][1] == 'a';
    path = argv[2];
  }
  char title[512];
  std::snprintf(title, sizeof title, "%s", path);  // the file is still opened by its whole path

  auto data = read_frame(path);
  if (!data) fail("Can't open input file %s\n", path);
  std::vector<float> levels;
  int n = screen_values(data->values(), absolute, &levels);
  auto screen = data->values().first(std::size_t(n));

  int width = glSetup(n, plot_height, title), height = plot_height;
  View view = whole_view(n);
  View grabbed;      // the view when the left button went down
  int grab_x = -1;   // where it went down, or -1 while it is up
  std::string name = title;
  auto read_out = [&](int x) {
    long k = point_at(view, x, width);
    std::string s = k < 0 ? std::string(title) : readout(title, k, levels[std::size_t(k)]);
    if (s != name) XStoreName(dpy, win, (name = s).c_str());
  };

  bool stale = true;
  for (;;) {
    XEvent e;
    XNextEvent(dpy, &e);
    switch (e.type) {
      case Expose:
      case MapNotify:
        stale = true;
        break;
      case UnmapNotify:
        XMapWindow(dpy, win);
        break;
      case ConfigureNotify:
        if (e.xconfigure.width != width || e.xconfigure.height != height) {
          width = e.xconfigure.width, height = e.xconfigure.height;
          glViewport(0, 0, width, height);
          stale = true;
        }
        break;
      case ClientMessage:
        if (Atom(e.xclient.data.l[0]) == wmDeleteWindow) return 0;
        break;
      case KeyPress:
        switch (XLookupKeysym(&e.xkey, 0)) {
          case XK_q:
          case XK_Escape:
            return 0;
          case XK_0:
          case XK_KP_0:
          case XK_Home:
          case XK_KP_Home:
            view = whole_view(n);
            stale = true;
            break;
          case XK_s: {
            // Drawn afresh: after a swap the back buffer holds nothing sure.
            draw(view, screen, width);
            std::string png = back_buffer_png(width, height), out = std::string(path) + ".png";
            glXSwapBuffers(dpy, win);
            if (!png.empty() && save_file(out.c_str(), png)) std::printf("Saved %s\n", out.c_str());
            else std::printf("Can't write %s\n", out.c_str());
            std::fflush(stdout);
            break;
          }
        }
        break;
      case ButtonPress:
        if (e.xbutton.button == Button1) {
          grabbed = view, grab_x = e.xbutton.x;
        } else if (e.xbutton.button == Button4 || e.xbutton.button == Button5) {
          view = zoom(view, e.xbutton.button == Button4 ? 0.5 : 2, e.xbutton.x, width);
          stale = true;
          read_out(e.xbutton.x);
        }
        break;
      case ButtonRelease:
        if (e.xbutton.button == Button1) grab_x = -1;
        break;
      case MotionNotify:
        if (grab_x >= 0) {
          view = pan(grabbed, e.xmotion.x - grab_x, width);
          stale = true;
        }
        read_out(e.xmotion.x);
        break;
      case EnterNotify:
        read_out(e.xcrossing.x);
        break;
      case LeaveNotify:
        if (name != title) XStoreName(dpy, win, (name = title).c_str());
        break;
    }
    // Everything queued is taken in before one drawing answers it all.
    if (stale && !XPending(dpy)) {
      draw(view, screen, width);
      glXSwapBuffers(dpy, win);
      stale = false;
    }
  }
}

// dbplot: one frame as a decibel plot in an X11 window, drawn with OpenGL
// without end: normalised to its strongest point, or scaled absolutely.
#include <cstdint>
#include <cstdio>

#include "frame.h"
#include "scale.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

using namespace frame;

namespace {

Display* dpy;
int scr;
Window parent;
int attribList[11] = {GLX_RGBA,      GLX_DOUBLEBUFFER, GLX_RED_SIZE,   1, GLX_GREEN_SIZE, 1,
                      GLX_BLUE_SIZE, 1,                GLX_DEPTH_SIZE, 1, None};
XVisualInfo* visualInfo;
Visual* vis;
Colormap cmap;
XSetWindowAttributes wa;
unsigned long mask;
Window win;
GLXContext glxContext;

// A window width + 20 by height, one unit a pixel, origin bottom left.
void glSetup(int width, int height, const char* title) {
  dpy = XOpenDisplay(nullptr);
  if (!dpy) fail("Can't open display %s\n", XDisplayName(nullptr));
  scr = DefaultScreen(dpy);
  parent = RootWindow(dpy, scr);
  visualInfo = glXChooseVisual(dpy, scr, attribList);
  if (!visualInfo) fail("Can't find a double-buffered RGBA visual\n");
  vis = visualInfo->visual;
  cmap = XCreateColormap(dpy, RootWindow(dpy, scr), vis, AllocNone);
  wa.colormap = cmap;
  wa.event_mask = KeyPressMask | ExposureMask | StructureNotifyMask;
  mask = CWBackPixel | CWBorderPixel | CWEventMask | CWColormap;
  win = XCreateWindow(dpy, parent, 0, 0, unsigned(width + 20), unsigned(height), 0, visualInfo->depth,
                      InputOutput, vis, mask, &wa);
  XStoreName(dpy, win, title);
  XMapWindow(dpy, win);
  glxContext = glXCreateContext(dpy, visualInfo, nullptr, True);
  // Flushed now: the program never ends, so a pipe would never see it.
  std::printf("%d\n", glXMakeCurrent(dpy, win, glxContext));
  std::fflush(stdout);

  glViewport(0, 0, width + 20, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width + 20, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPointSize(2.0);
  glLineWidth(2.0);
}

}  // namespace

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
  int n = screen_values(data->values(), absolute);
  const int height = 276;

  glSetup(n, height, title);
  for (;;) {
    XMapWindow(dpy, win);
    glPointSize(2.0);
    glLineWidth(2.0);
    glClear(GL_COLOR_BUFFER_BIT);

    glBegin(GL_LINE_STRIP);
    for (int k = 0; k < n; k++) {
      glColor3f(0, 0, 0);
      glVertex2i(k + 10, screen_int((*data)[std::size_t(k)]) + 10);
    }
    glEnd();

    // The grid takes the colour the data line left: black, or with no
    // point at all the initial white.
    for (int i = 0; i <= 8; i++) {
      // n·i in 64 bits: it passes the int range for the longest frames.
      int x = static_cast<int>(static_cast<double>(std::int64_t(n) * i) * 0.125 + 10.0);
      glBegin(GL_LINE_STRIP);
      glVertex2i(x, 10);
      glVertex2i(x, 266);
      glEnd();
    }
    for (int i = 0; i <= 4; i++) {
      int y = static_cast<int>(static_cast<double>(i * 256) * 0.25 + 10.0);
      glBegin(GL_LINE_STRIP);
      glVertex2i(10, y);
      glVertex2i(n + 10, y);
      glEnd();
    }
    glXSwapBuffers(dpy, win);
  }
}

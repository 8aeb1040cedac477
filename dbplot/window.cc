#include "window.h"

#include <algorithm>
#include <cstdio>

#include "fail.h"

using frame::fail;

Display* dpy;
Window win;
Atom wmDeleteWindow;

namespace {

int scr;
Window parent;
int attribList[11] = {GLX_RGBA,      GLX_DOUBLEBUFFER, GLX_RED_SIZE,   1, GLX_GREEN_SIZE, 1,
                      GLX_BLUE_SIZE, 1,                GLX_DEPTH_SIZE, 1, None};
XVisualInfo* visualInfo;
Visual* vis;
Colormap cmap;
XSetWindowAttributes wa;
unsigned long mask;
GLXContext glxContext;

// Xlib calls this when the connection is gone and then ends the program
// itself unless we do.
int lost(Display* d) { fail("Lost display %s\n", DisplayString(d)); }

}  // namespace

int glSetup(int width, int height, const char* title) {
  dpy = XOpenDisplay(nullptr);
  if (!dpy) fail("Can't open display %s\n", XDisplayName(nullptr));
  XSetIOErrorHandler(lost);
  scr = DefaultScreen(dpy);
  parent = RootWindow(dpy, scr);
  visualInfo = glXChooseVisual(dpy, scr, attribList);
  if (!visualInfo) fail("Can't find a double-buffered RGBA visual\n");
  vis = visualInfo->visual;
  cmap = XCreateColormap(dpy, RootWindow(dpy, scr), vis, AllocNone);
  wa.colormap = cmap;
  wa.event_mask = KeyPressMask | ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                  PointerMotionMask | EnterWindowMask | LeaveWindowMask;
  mask = CWBackPixel | CWBorderPixel | CWEventMask | CWColormap;
  // The protocol carries a width in 16 bits.
  int w = width + 20 <= DisplayWidth(dpy, scr) ? width + 20 : std::min(DisplayWidth(dpy, scr), 65535);
  win = XCreateWindow(dpy, parent, 0, 0, unsigned(w), unsigned(height), 0, visualInfo->depth, InputOutput, vis,
                      mask, &wa);
  XStoreName(dpy, win, title);
  wmDeleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, win, &wmDeleteWindow, 1);
  XMapWindow(dpy, win);
  glxContext = glXCreateContext(dpy, visualInfo, nullptr, True);
  // Flushed now: the program then waits, and a pipe should see it at once.
  std::printf("%d\n", glXMakeCurrent(dpy, win, glxContext));
  std::fflush(stdout);

  glViewport(0, 0, w, height);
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
  return w;
}

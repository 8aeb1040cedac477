#include "window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "fail.h"
#include "geometry.h"

using frame::fail;

namespace {

// Xlib calls this when the connection is gone and then ends the program
// itself unless we do. Nothing more may touch the display, not even what
// the renderer would do at exit: we end at once.
int lost(Display* d) {
  std::printf("Lost display %s\n", DisplayString(d));
  std::fflush(stdout);
  _exit(1);
}

// What a window manager and a session need to know of the window: its
// name and class, whose it is, and how small it may get. The window
// manager places it.
void describe(Display* dpy, Window win, const char* title, int width, int height) {
  XTextProperty name;
  char* names[] = {const_cast<char*>(title)};
  if (!XStringListToTextProperty(names, 1, &name)) name = {};
  XSizeHints* size = XAllocSizeHints();
  XWMHints* wm = XAllocWMHints();
  XClassHint* cls = XAllocClassHint();
  if (!size || !wm || !cls) frame::out_of_memory();
  size->flags = PMinSize;
  size->min_width = std::min(width, 100);
  size->min_height = std::min(height, 100);
  wm->flags = InputHint | StateHint;
  wm->input = True;
  wm->initial_state = NormalState;
  cls->res_name = const_cast<char*>("dbplot");
  cls->res_class = const_cast<char*>("Dbplot");
  // Also WM_NAME, the title, and WM_CLIENT_MACHINE, the host's name.
  XSetWMProperties(dpy, win, &name, &name, nullptr, 0, size, wm, cls);
  long pid = getpid();
  XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  XFree(size);
  XFree(wm);
  XFree(cls);
  if (name.value) XFree(name.value);
}

}  // namespace

PlotWindow glSetup(int width, int height, const char* title, bool fit) {
  PlotWindow w;
  Display* dpy = w.dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) fail("Can't open display (DISPLAY is not set)\n");
    fail("Can't open display %s\n", XDisplayName(nullptr));
  }
  XSetIOErrorHandler(lost);
  int scr = DefaultScreen(dpy);
  Window parent = RootWindow(dpy, scr);
  int attribList[11] = {GLX_RGBA,      GLX_DOUBLEBUFFER, GLX_RED_SIZE,   1, GLX_GREEN_SIZE, 1,
                        GLX_BLUE_SIZE, 1,                GLX_DEPTH_SIZE, 1, None};
  XVisualInfo* visualInfo = glXChooseVisual(dpy, scr, attribList);
  if (!visualInfo) fail("Can't find a double-buffered RGBA visual\n");
  Visual* vis = visualInfo->visual;
  XSetWindowAttributes wa{};
  wa.colormap = w.cmap = XCreateColormap(dpy, RootWindow(dpy, scr), vis, AllocNone);
  wa.event_mask = KeyPressMask | ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                  PointerMotionMask | EnterWindowMask | LeaveWindowMask;
  unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask | CWColormap;
  // The protocol carries a width in 16 bits.
  w.width = std::min(fit ? std::min(width, DisplayWidth(dpy, scr)) : width, 65535);
  w.height = height;
  w.win = XCreateWindow(dpy, parent, 0, 0, unsigned(w.width), unsigned(height), 0, visualInfo->depth, InputOutput,
                        vis, mask, &wa);
  describe(dpy, w.win, title, w.width, height);
  w.wmDeleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, w.win, &w.wmDeleteWindow, 1);
  XMapWindow(dpy, w.win);
  w.glxContext = glXCreateContext(dpy, visualInfo, nullptr, True);
  XFree(visualInfo);
  // Flushed now: the program then waits, and a pipe should see it at once.
  std::printf("%d\n", glXMakeCurrent(dpy, w.win, w.glxContext));
  frame::flush_stdout();

  glViewport(0, 0, w.width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w.width, 0, height, -1, 1);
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
  w.font = load_font();
  set_title(w, title);
  return w;
}

void set_title(PlotWindow& w, const std::string& title) {
  XStoreName(w.dpy, w.win, title.c_str());
  XChangeProperty(w.dpy, w.win, XInternAtom(w.dpy, "_NET_WM_NAME", False), XInternAtom(w.dpy, "UTF8_STRING", False),
                  8, PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
}


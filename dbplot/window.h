// The plot window: an X11 window with a double-buffered OpenGL context.
#pragma once

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "text.h"

struct PlotWindow {
  Display* dpy = nullptr;
  Window win = 0;
  Atom wmDeleteWindow = 0;
  int width = 0, height = 0;  // in pixels
  Typeface font;                  // for the labels, if the server has one
  Colormap cmap = 0;
  GLXContext glxContext = nullptr;
};

// Opens a window for a plot of `width` points, `height` high, titled
// `title`, and makes the context current; one projection unit is one pixel
// when the window is width + 20 wide. A wider plot than the screen gets a
// window as wide as the screen, with the same projection. Fails the program
// when there is no display or visual; a display lost later ends it too,
// with a message.
PlotWindow glSetup(int width, int height, const char* title);

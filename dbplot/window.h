// The plot window: an X11 window with a double-buffered OpenGL context.
#pragma once

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <string>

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

// Opens a window `width` by `height` pixels (no wider than the screen when
// `fit` is set), titled `title`, and makes the context current. Fails the
// program when there is no display or visual; a display lost later ends it
// too, with a message.
PlotWindow glSetup(int width, int height, const char* title, bool fit);

// Sets the window's title, UTF-8, as window managers old and new read it.
void set_title(PlotWindow& w, const std::string& title);

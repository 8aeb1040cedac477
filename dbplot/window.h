// The plot window: an X11 window with a double-buffered OpenGL context.
#pragma once

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

extern Display* dpy;
extern Window win;
extern Atom wmDeleteWindow;

// Opens a window for a plot of `width` points, `height` high, titled
// `title`, and makes the context current; one projection unit is one pixel
// when the window is width + 20 wide. A wider plot than the screen gets a
// window as wide as the screen, with the same projection. Returns the
// window's width. Fails the program when there is no display or visual; a
// display lost later ends it too, with a message.
int glSetup(int width, int height, const char* title);

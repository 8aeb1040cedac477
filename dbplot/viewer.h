// The viewer's answers to the window system and to the file: events in,
// the plot, the picture and the title out.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "plot.h"
#include "window.h"

class Viewer {
 public:
  // `title` is the path as the window's title shows it; `follows` says
  // whether the file can be read again (a regular file; a pipe cannot).
  Viewer(PlotWindow& w, Plot& p, std::string path, std::string title, bool follows);

  // Takes one event; false when the program is to end.
  bool handle(XEvent& e);
  // Reads the file again: the new frame, or the title says why not.
  void reload();
  // Once the events queued are taken: the title, and the picture when it
  // is stale and the window shows.
  void settle();

 private:
  bool key(XKeyEvent& e);
  void save();
  std::string wanted_title() const;

  PlotWindow& w_;
  Plot& p_;
  std::string path_, title_, name_;  // the frame's path, the title's, the title shown
  bool follows_;
  std::string note_;      // why the file could not be read again
  bool mapped_ = false;   // the window shows
  bool stale_ = true;     // the picture needs drawing
  bool help_ = false;     // the key table is shown
  int pointer_ = -1;      // the window column the pointer was last seen at
  bool pointing_ = false; // the title reads out the pointer's point
  View grabbed_;          // the view when the left button went down
  int grab_x_ = -1;       // where it went down, or -1 while it is up
};

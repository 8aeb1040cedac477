// The viewer's answers to the window system and to the files: events in,
// the plot, the picture and the title out.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "plot.h"
#include "window.h"

class Viewer {
 public:
  // `title` names the frames as the window's title shows them; `follows`
  // says of each whether its file can be read again (a regular file; a
  // pipe cannot).
  Viewer(PlotWindow& w, Plot& p, std::string title, std::vector<bool> follows);

  // Takes one event; false when the program is to end.
  bool handle(XEvent& e);
  // Reads frame j's file again (every one for -1): the new frame, or the
  // title says why not.
  void reload(int j);
  // Once the events queued are taken: the picture when it is stale and the
  // window shows, then the title.
  void settle();

 private:
  bool key(XKeyEvent& e);
  void save_picture();
  void save_table();
  void wheel(bool in, int x);
  void put_marker();
  void move_marker(bool lower);
  std::string wanted_title() const;
  int pointer() const { return pointing_ ? pointer_ : -1; }

  PlotWindow& w_;
  Plot& p_;
  std::string title_, name_;  // the frames' names as the title shows them, the title shown
  std::vector<bool> follows_;
  bool mapped_ = false;    // the window shows
  bool stale_ = true;      // the picture needs drawing
  bool help_ = false;      // the key table is shown
  int pointer_ = -1;       // the window column the pointer was last seen at
  int pointer_y_ = -1;     // and its row, counted down
  bool pointing_ = false;  // the title and the readout name the pointer's point
  View grabbed_;           // the view when the left button went down
  int grab_x_ = -1;        // where it went down, or -1 while it is up
};

// What the window shows of a frame: its levels, the view and the range of
// levels, and the marks on them. No window system here.
#pragma once

#include <string>
#include <vector>

#include "frame.h"
#include "scale.h"
#include "view.h"

struct Plot {
  bool absolute = false;
  double rate = 0;            // the sample rate in Hz, or 0 for none
  frame::Frame frame;         // as loaded, in host order
  std::vector<float> levels;  // of each point, in dB
  std::vector<int> rows;      // of each point, in the range shown
  View view;
  Range range;
  bool mark = false;  // the strongest point shown is marked

  int n() const { return view.n; }
  // Hz a bin, or 0 without a rate.
  double hz_per_bin() const { return rate > 0 && frame.size() > 0 ? rate / frame.size() : 0; }

  // A frame loaded, or loaded again: the view stays while the number of
  // points does, otherwise the whole frame is shown on the same axis.
  void take(frame::Frame f);
  // Relative or absolute levels.
  void set_absolute(bool a);
  // `steps` of 20 dB more below the top, from 20 to 140 dB.
  void deepen(int steps);
  // The levels shown moved up by `steps` grid lines; normalised, no higher
  // than 0 dB at the top, where the strongest finite point lies.
  void raise(int steps);

  // The marked point, or -1.
  long peak() const;
  // Whether no point has a finite power.
  bool nothing_finite() const;

 private:
  void set_range(Range r);
};

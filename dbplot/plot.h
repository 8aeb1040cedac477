// What the window shows of one or more frames: their levels, the view and
// the range of levels, and the marks on them. No window system here.
#pragma once

#include <string>
#include <vector>

#include "axis.h"
#include "scale.h"
#include "view.h"

inline constexpr int max_traces = 8;

// One frame and how it is drawn.
struct Trace {
  std::string path;
  std::vector<float> values;  // as loaded, in host order
  std::vector<float> levels;  // of each point, in dB
  std::vector<int> rows;      // of each point, in the range shown
  double step = 1;            // reference points a point
  std::string note;           // why its file could not be read again
  int n() const { return int(levels.size()); }
};

// A point of a trace, or none.
struct Spot {
  int trace = -1;
  long k = -1;
  explicit operator bool() const { return k >= 0; }
  bool operator==(const Spot&) const = default;
};

struct Plot {
  Mode mode = Mode::normalised;
  double rate = 0;  // the sample rate in Hz, or 0 for none
  std::vector<Trace> traces;
  View view;  // of the reference axis
  Range range;
  bool mark = false;  // the strongest point shown is marked
  Spot marker;

  // The reference axis's points.
  int n() const { return view.across; }
  // The view of trace j.
  View view_of(int j) const;
  // Hz a bin of trace j, or 0 without a rate; of the reference axis.
  double hz_per_bin(int j) const;
  Units units() const;
  // The default view: one frame, no rate, not full scale, the whole of it
  // on the linear axis with 60 dB below 0 dB shown. Its grid is that of
  // eighths and quarters; any other has round values.
  bool plain() const;

  // Frames loaded, or one loaded again: the view stays while the axis
  // does, otherwise the whole axis is shown as it was (linear or not).
  // On a lack of memory (std::bad_alloc) nothing has changed.
  void take(std::vector<Trace> t);
  void take(int j, std::vector<float> values);
  // Normalised, absolute or full-scale levels.
  void set_mode(Mode m);
  // `steps` of 20 dB more below the top, from 20 to 140 dB.
  void deepen(int steps);
  // The levels shown moved up by `steps` grid lines; normalised, no higher
  // than 0 dB at the top, where the strongest finite point lies.
  void raise(int steps);
  void set_range(Range r);
  // Shows span times `factor` about the point window column x reads (of
  // the frames, the one drawn highest there), which stays under x.
  void zoom_at(double factor, int x, int width);

  // The marked peak (the strongest finite point shown of every trace), or
  // none.
  Spot peak() const;
  // The strongest finite point shown, marked or not.
  Spot strongest() const;
  // The point of each trace that window column x reads, -1 where none.
  std::vector<long> at(int x, int width) const;
  // The trace whose point at x lies nearest row y (window pixels of a
  // window `height` high), and that point.
  Spot nearest(int x, int y, int width, int height) const;
  // Whether no point of any frame has a finite power; the counts of +inf
  // and NaN points.
  bool nothing_finite() const;
  long count_inf() const;
  long count_nan() const;

 private:
  // New levels and rows of every trace, with trace j's values replaced by
  // *values when j is not -1.
  void relevel(std::vector<Trace>& t, int j = -1, std::vector<float>* values = nullptr) const;
  // The reference axis after a change of frames.
  void settle_axis();
  std::vector<int> n_;         // each trace's points, as the view was set for them
  std::vector<double> steps_;  // and their steps
};

// A progress line on standard error while a long run goes on, where a
// person watches it: "frames: 5000 frames (36%)", rewritten in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace frames {

class Progress {
 public:
  // Shown on `out` when `shown` (it is a terminal), from a second into the
  // run; `total` samples, or 0 when unknown. `clock` gives seconds.
  Progress(std::FILE* out, bool shown, std::uint64_t total, std::function<double()> clock = {});
  void update(std::size_t frames, std::uint64_t samples);
  // Takes the line away.
  void done();

 private:
  std::FILE* out_;
  bool shown_;
  std::uint64_t total_;
  std::function<double()> clock_;
  double start_, next_;
  std::size_t width_ = 0;  // of the line shown, 0 for none
};

}  // namespace frames

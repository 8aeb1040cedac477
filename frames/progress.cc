/*
 * Keeps one status line on a stream, rewritten in place and throttled. update checks the clock
 * only on frame counts divisible by 16. It prints nothing until a second after construction, and
 * after that at most once every quarter second. Each line is padded with spaces to cover a longer
 * line before it. done blanks the line.
 */
#include "progress.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace frames {

namespace {

// The steady clock makes changes to the wall clock move no times.
double seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

Progress::Progress(std::FILE* out, bool shown, std::uint64_t total, std::function<double()> clock)
    : out_(out), shown_(shown), total_(total), clock_(clock ? std::move(clock) : seconds) {
  start_ = clock_();
  next_ = start_ + 1;
}

void Progress::update(std::size_t frames, std::uint64_t samples) {
  // For example, counts 16 and 32 consult the clock, and 17 returns at once.
  if (!shown_ || frames % 16 != 0) return;  // the clock asked now and then
  double now = clock_();
  if (now < next_) return;
  next_ = now + 0.25;
  char line[96];
  // The percent is capped at 100: 100 samples of 1000 give 10.
  int n = total_ ? std::snprintf(line, sizeof line, "frames: %zu frames (%d%%)", frames,
                                 int(std::min<std::uint64_t>(100, samples * 100 / total_)))
                 : std::snprintf(line, sizeof line, "frames: %zu frames", frames);
  // Ends at the line's start, so that a message that follows overwrites it.
  std::string text(line, std::size_t(n));
  // Spaces cover whatever the previous, longer line left on screen.
  text.append(width_ > text.size() ? width_ - text.size() : 0, ' ');
  width_ = text.size();
  std::fprintf(out_, "%s\r", text.c_str());
  std::fflush(out_);
}

void Progress::done() {
  // With nothing shown, there is nothing to blank.
  if (width_ == 0) return;
  std::fprintf(out_, "%s\r", std::string(width_, ' ').c_str());
  std::fflush(out_);
  width_ = 0;
}

}  // namespace frames

// Following a file: inotify on its directory, so a file renamed over it, or
// removed and made again, is seen as well as one written in place.
#pragma once

#include <chrono>
#include <string>

class Follow {
 public:
  // Watches the directory of `path` for changes to its last name. Without
  // inotify, or for a directory it cannot watch, nothing is ever seen.
  explicit Follow(const std::string& path);
  Follow(const Follow&) = delete;
  ~Follow();

  // What to wait on, or -1.
  int fd() const { return fd_; }

  // Takes what the directory reported; true when the file has taken a new
  // form (written and closed, renamed, removed, its mode changed) and is to
  // be read again now. A file made or written but not yet closed is read
  // once its writer has been quiet a while, or at most within a second.
  bool take();
  // Milliseconds until such a file is due, or -1 for none.
  int wait() const;
  // Whether it is due now; then it counts as read.
  bool due();

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline() const;
  int fd_ = -1;
  std::string name_;
  bool pending_ = false;     // a change not yet read
  Clock::time_point first_, last_;  // of such changes
};

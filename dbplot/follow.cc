/*
 * Turns inotify events on a file's directory into decisions to read the file again. take drains
 * the non-blocking descriptor once poll finds it readable: closing, renaming, removing or a mode
 * change settles the file at once, while creating or writing only starts a pending period. wait
 * gives poll its timeout until that period ends, and due then reports it once.
 */
#include "follow.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "path.h"

namespace {

// How long a writer must be quiet, and how long we wait at most.
constexpr auto quiet = std::chrono::milliseconds(200);
constexpr auto at_most = std::chrono::milliseconds(900);

}  // namespace

Follow::Follow(const std::string& path) {
  auto [dir, name] = frame::dir_name(path);
  name_ = name;
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  const std::uint32_t events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_MODIFY |
                               IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
  if (inotify_add_watch(fd_, dir.c_str(), events) < 0) {
    close(fd_);
    fd_ = -1;
  }
}

Follow::~Follow() {
  if (fd_ >= 0) close(fd_);
}

bool Follow::take() {
  bool settled = false;
  alignas(inotify_event) char buf[16384];
  for (;;) {
    ssize_t got = read(fd_, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (char* p = buf; p < buf + got;) {
      auto* e = reinterpret_cast<inotify_event*>(p);
      // Each record is the header plus `len` name bytes, so the step comes before any skip.
      p += sizeof *e + e->len;
      // The directory itself gone or moved takes the file with it.
      bool self = e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW);
      if (!self && (e->len == 0 || std::strcmp(e->name, name_.c_str()) != 0)) continue;
      if (self || !(e->mask & (IN_CREATE | IN_MODIFY))) {
        settled = true;
      } else {
        last_ = Clock::now();
        if (!pending_) first_ = last_, pending_ = true;
      }
    }
  }
  // A settled read makes any pending write moot.
  if (settled) pending_ = false;
  return settled;
}

// Writes at 0, 100, 200… ms keep last_ + 200 moving, so first_ + 900 caps it at 900 ms.
Follow::Clock::time_point Follow::deadline() const { return std::min(last_ + quiet, first_ + at_most); }

int Follow::wait() const {
  if (!pending_) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline() - Clock::now()).count();
  // A deadline already past gives 0, so poll returns at once.
  return int(std::max<decltype(left)>(0, left));
}

bool Follow::due() {
  if (!pending_ || Clock::now() < deadline()) return false;
  pending_ = false;
  return true;
}

#include "route.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

#include "fail.h"
#include "messages.h"

namespace frame {

namespace {

// A pipe, FIFO or device named twice cannot be read in step: one read would
// take what the other should have.
bool named_twice(std::span<const Input> in) {
  for (std::size_t i = 0; i < in.size(); i++)
    for (std::size_t j = 0; j < i; j++)
      if (!in[i].regular() && in[i].id() == in[j].id()) return true;
  return false;
}

}  // namespace

bool same_count(const Input& first, const Input& in) {
  return first.regular() && in.regular() && in.size_hint() / 4 == first.size_hint() / 4;
}

Route conversion_route(std::span<const Input> in, const Output& out) {
  if (!out.replaces() || named_twice(in)) return Route::one_by_one;
  for (const Input& i : in)
    if (!same_count(in[0], i)) return Route::in_step;
  return Route::pieces;
}

std::size_t descriptors_left() {
  struct rlimit r;
  if (getrlimit(RLIMIT_NOFILE, &r) != 0) return 0;
  std::size_t limit = r.rlim_cur == RLIM_INFINITY ? SIZE_MAX : std::size_t(r.rlim_cur), held = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) held++;
    closedir(d);
    held = held < 3 ? 0 : held - 3;  // ".", ".." and the listing's own
  } else {
    // No /proc: every number below the limit asked, as far as is sensible.
    for (std::size_t fd = 0; fd < std::min<std::size_t>(limit, 1 << 16); fd++) held += fcntl(int(fd), F_GETFD) >= 0;
  }
  return limit > held ? limit - held : 0;
}

Input open_input(const char* path) {
  auto in = Input::open(path);
  if (!in) fail("%s", problems);
  // Refused at once by its size, before anything is read or written.
  if (in->over_length()) too_long();
  return std::move(*in);
}

void keep_messages_apart(const Output& out) {
  if (out.reaches_stdout()) messages_to_stderr();
}

bool settled(Pieces run, std::span<Input* const> inputs, Output* out) {
  if (run == Pieces::done) return true;
  if (run == Pieces::unreadable) fail("%s", problems);
  for (Input* i : inputs)
    if (!i->rewind()) fail("%s", problems);
  if (out) out->restart();
  return false;
}

}  // namespace frame

#include "load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "byteorder.h"
#include "frame.h"
#include "io.h"

namespace {

constexpr std::size_t piece = std::size_t(1) << 20;  // values read at a time
constexpr std::size_t most = std::size_t(frame::max_length);

// A file's values, reading on while it grows; room for one more value than
// its size tells, so that growth is seen.
Got read_values(int fd, std::size_t size, std::vector<float>& v) {
  std::size_t bytes = 0;
  v.resize(std::min(std::max(size / 4 + 1, piece), most + 1));
  for (;;) {
    if (bytes == v.size() * 4) {
      if (v.size() > most) return Got::too_long;
      v.resize(std::min(v.size() * 2, most + 1));
    }
    ssize_t got = frame::read_all(fd, reinterpret_cast<char*>(v.data()) + bytes, std::min(v.size() * 4 - bytes, piece * 4));
    if (got < 0) return Got::unreadable;
    if (got == 0) break;
    bytes += std::size_t(got);
  }
  v.resize(bytes / 4);
  frame::swap_values(v);
  return Got::frame;
}

}  // namespace

Loaded load_path(const std::string& path, bool again) {
  Loaded l;
  struct stat st;
  if (again) {
    if (stat(path.c_str(), &st) != 0) {
      l.got = errno == ENOENT || errno == ENOTDIR ? Got::gone : Got::unreadable;
      return l;
    }
    if (!S_ISREG(st.st_mode)) return l;
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    l.got = errno == ENOENT || errno == ENOTDIR ? Got::gone : Got::unreadable;
    return l;
  }
  if (fstat(fd, &st) != 0 || (again && !S_ISREG(st.st_mode))) {
    close(fd);
    return l;
  }
  l.regular = S_ISREG(st.st_mode);
  std::size_t size = l.regular && st.st_size > 0 ? std::size_t(st.st_size) : 0;
  if (size / 4 > most) {
    l.got = Got::too_long;
  } else {
    try {
      Throwing t;
      l.got = read_values(fd, size, l.values);
    } catch (const std::bad_alloc&) {
      l.got = Got::no_memory;
    }
  }
  if (l.got != Got::frame) l.values = {};
  close(fd);
  return l;
}

const char* reason(Got g) {
  switch (g) {
    case Got::gone:
      return "file gone";
    case Got::too_long:
      return "file too long";
    case Got::no_memory:
      return "file too large for memory";
    default:
      return "file unreadable";
  }
}

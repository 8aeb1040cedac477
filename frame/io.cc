/*
 * A negative at uses read or write and moves the file offset; otherwise pread or pwrite at at plus
 * the bytes done, leaving the offset untouched.
 */
#include "io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace frame {

ssize_t read_all(int fd, void* p, std::size_t n, off_t at) {
  auto* c = static_cast<char*>(p);
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = at < 0 ? read(fd, c + got, n - got) : pread(fd, c + got, n - got, at + off_t(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    // End of input returns the short count, not an error.
    if (r == 0) break;
    got += std::size_t(r);
  }
  return ssize_t(got);
}

bool write_all(int fd, const void* p, std::size_t n, off_t at) {
  auto* c = static_cast<const char*>(p);
  for (std::size_t done = 0; done < n;) {
    std::size_t part = std::min(n - done, std::size_t(1) << 30);
    ssize_t w = at < 0 ? write(fd, c + done, part) : pwrite(fd, c + done, part, at + off_t(done));
    if (w < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure, so the loop cannot spin.
    if (w <= 0) return false;
    done += std::size_t(w);
  }
  return true;
}

}  // namespace frame

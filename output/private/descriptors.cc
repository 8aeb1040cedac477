#include "descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace frame {

namespace {

// The descriptor a name stands for, or -1.
int descriptor_of(const std::string& s) {
  if (s == "/dev/stdin") return 0;
  if (s == "/dev/stdout") return 1;
  if (s == "/dev/stderr") return 2;
  for (const std::string& d :
       {std::string("/dev/fd/"), std::string("/proc/self/fd/"), std::string("/proc/thread-self/fd/"),
        "/proc/" + std::to_string(getpid()) + "/fd/"}) {
    if (s.size() > d.size() && s.size() <= d.size() + 9 && s.starts_with(d) &&
        s.find_first_not_of("0123456789", d.size()) == std::string::npos)
      return std::stoi(s.substr(d.size()));
  }
  return -1;
}

}  // namespace

int descriptor_named(const char* path) {
  std::string p = path;
  for (int hops = 0; hops <= 40; hops++) {
    if (int fd = descriptor_of(p); fd >= 0) return fd;
    char target[PATH_MAX];
    ssize_t n = readlink(p.c_str(), target, sizeof target);
    if (n <= 0 || std::size_t(n) == sizeof target) return -1;
    std::string t(target, std::size_t(n));
    std::size_t slash = p.rfind('/');
    p = t[0] == '/' || slash == std::string::npos ? t : p.substr(0, slash + 1) + t;
  }
  return -1;
}

bool open_for_writing(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && !(flags & O_PATH) && (flags & O_ACCMODE) != O_RDONLY;
}

}  // namespace frame

#include "descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <string_view>

#include "path.h"

namespace frame {

namespace {

// A descriptor no process has: what a name that is no open descriptor of
// the table stands for.
constexpr int not_open = INT_MAX;

// Whether the directory open as `d` is this process's descriptor table, in
// any mount of /proc, whole or through a thread's: its entry for `d` leads
// back to `d` itself, as only a table that holds `d` can (links elsewhere
// could, so the directory must be of /proc).
bool our_table(int d) {
  struct statfs fs;
  struct stat dir, entry;
  return fstatfs(d, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC && fstat(d, &dir) == 0 &&
         fstatat(d, std::to_string(d).c_str(), &entry, 0) == 0 && dir.st_dev == entry.st_dev &&
         dir.st_ino == entry.st_ino;
}

// The descriptor a name in the table stands for, read as the kernel reads
// it: digits without a leading zero.
int number(const std::string& name) {
  if (name.empty() || name.size() > 10 || name.find_first_not_of("0123456789") != std::string::npos ||
      (name.size() > 1 && name[0] == '0'))
    return not_open;
  long long n = std::stoll(name);
  return n < not_open ? int(n) : not_open;
}

// Without /proc no path reaches the table: the names that stand for it.
int spelled(const std::string& s) {
  if (s == "/dev/stdin") return 0;
  if (s == "/dev/stdout") return 1;
  if (s == "/dev/stderr") return 2;
  for (const char* d : {"/dev/fd/", "/proc/self/fd/"})
    if (s.starts_with(d)) return number(s.substr(std::string_view(d).size()));
  return -1;
}

}  // namespace

int descriptor_named(const char* path) {
  struct stat st;
  const bool proc = stat("/proc/self/fd", &st) == 0;
  // Each link is read where it lies, and the path it holds resolved from
  // there, as the kernel would; the directories by the kernel itself.
  std::string p = path;
  int at = AT_FDCWD, found = -1;
  for (int hops = 0; hops <= 40; hops++) {
    if (!proc && (found = spelled(p)) >= 0) break;
    auto [dir, name] = dir_name(p);
    if (name.empty() || name == "." || name == "..") break;
    int d = openat(at, dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at >= 0) close(at);
    if ((at = d) < 0) break;
    if (proc && our_table(d)) {
      found = number(name);
      break;
    }
    char target[PATH_MAX];
    ssize_t n = readlinkat(d, name.c_str(), target, sizeof target);
    if (n <= 0 || std::size_t(n) == sizeof target) break;
    p.assign(target, std::size_t(n));
  }
  if (at >= 0) close(at);
  // The kernel, following the path by its own rules for links, must reach
  // what the descriptor holds; a path that changed meanwhile, or a link it
  // would not follow, names no descriptor that may be used.
  if (proc && found >= 0 && found != not_open && fcntl(found, F_GETFD) >= 0) {
    struct stat named, held;
    int k = open(path, O_PATH | O_CLOEXEC);
    bool same = k >= 0 && fstat(k, &named) == 0 && fstat(found, &held) == 0 && named.st_dev == held.st_dev &&
                named.st_ino == held.st_ino;
    if (k >= 0) close(k);
    if (!same) return not_open;
  }
  return found;
}

bool open_for_writing(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && !(flags & O_PATH) && (flags & O_ACCMODE) != O_RDONLY;
}

}  // namespace frame

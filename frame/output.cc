#include "output.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace frame {

namespace {

// What an output not yet in place would leave behind if the program ended
// now, undone by exit() and by the signals that end a program. An unnamed
// replacement needs nothing: the kernel drops it, even on SIGKILL.
struct Unfinished {
  int dir = -1;
  char temp[16] = "";           // a named replacement, to remove
  int in_place = -1;            // a regular file written in place, to empty
  char created[PATH_MAX] = "";  // ... and remove, when this run made it
};
Unfinished unfinished;

// Async-signal-safe: it runs in a signal handler too.
void undo() {
  if (unfinished.temp[0]) unlinkat(unfinished.dir, unfinished.temp, 0);
  if (unfinished.in_place >= 0 && ftruncate(unfinished.in_place, 0) == 0 && unfinished.created[0])
    unlink(unfinished.created);
  unfinished.temp[0] = unfinished.created[0] = '\0';
  unfinished.in_place = -1;
}

void undo_and_die(int sig) {
  undo();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Called once something would be left behind.
void guard() {
  static bool done = false;
  if (done) return;
  done = true;
  std::atexit(undo);
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF})
    if (signal(sig, undo_and_die) == SIG_IGN) signal(sig, SIG_IGN);
}

// A file-size limit is a failed write, with its message, not a silent death.
void writes_fail_at_limits() { signal(SIGXFSZ, SIG_IGN); }

// A short name for a file of ours in a directory; it never depends on the
// length of the output's name.
void temp_name(char (&name)[16]) {
  static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char r[8];
  if (getrandom(r, sizeof r, 0) != sizeof r)
    for (auto& c : r) c = static_cast<unsigned char>(std::rand());
  std::memcpy(name, ".frame-", 7);
  for (int i = 0; i < 8; i++) name[7 + i] = digits[r[i] % 36];
  name[15] = '\0';
}

// The file `path` names, following symbolic links (a dangling one names
// the file it would create): its directory and its name there.
bool resolve(const char* path, std::string& dir, std::string& base) {
  std::string p = path;
  for (int hops = 0; hops < 40; hops++) {
    char target[PATH_MAX];
    ssize_t n = readlink(p.c_str(), target, sizeof target);
    if (n < 0) break;
    if (std::size_t(n) == sizeof target) return false;
    std::string t(target, std::size_t(n));
    std::size_t slash = p.rfind('/');
    p = t[0] == '/' || slash == std::string::npos ? t : p.substr(0, slash + 1) + t;
  }
  std::size_t slash = p.rfind('/');
  dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
  base = slash == std::string::npos ? p : p.substr(slash + 1);
  return !base.empty() && base != "." && base != "..";
}

// Whether the existing file `st` may be replaced by another: a plain file
// of one name, which stays ours (or we are root), and is no mount point.
bool replaceable(int dir, const struct statx& st) {
  if (!S_ISREG(st.stx_mode) || st.stx_nlink != 1) return false;
  if (geteuid() != 0 && st.stx_uid != geteuid()) return false;
  if (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) return !(st.stx_attributes & STATX_ATTR_MOUNT_ROOT);
  struct stat d;  // an older kernel: a file of another file system at least
  return fstatat(dir, ".", &d, 0) == 0 && makedev(st.stx_dev_major, st.stx_dev_minor) == d.st_dev;
}

// Gives the unnamed file `fd` the name `name` in `dir`.
bool link_unnamed(int fd, int dir, char (&name)[16]) {
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  for (int tries = 0; tries < 100; tries++) {
    temp_name(name);
    if (linkat(AT_FDCWD, proc, dir, name, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) continue;
    if (linkat(fd, "", dir, name, AT_EMPTY_PATH) == 0) return true;  // no /proc, but privileged
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

std::optional<Output> Output::replacement(const char* path) {
  writes_fail_at_limits();
  std::string dir_path, base;
  if (!resolve(path, dir_path, base)) return std::nullopt;
  Output o;
  o.dir_ = ::open(dir_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (o.dir_ < 0) return std::nullopt;
  struct statx st;
  bool exists = statx(o.dir_, base.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &st) == 0;
  if (!exists && errno != ENOENT) return std::nullopt;
  if (exists && !replaceable(o.dir_, st)) return std::nullopt;

  // Unnamed, so that nothing is ever left behind; a file system without
  // unnamed files, or a system where one cannot be named, gets a short
  // named one that exit() and signals remove.
  bool linkable = access("/proc/self/fd", X_OK) == 0 || geteuid() == 0;
  o.fd_ = linkable ? openat(o.dir_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
  if (o.fd_ < 0 && (!linkable || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    for (int tries = 0; o.fd_ < 0 && tries < 100; tries++) {
      temp_name(unfinished.temp);
      o.fd_ = openat(o.dir_, unfinished.temp, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
      if (o.fd_ < 0 && errno != EEXIST) break;
    }
    if (o.fd_ < 0) {
      unfinished.temp[0] = '\0';
      return std::nullopt;
    }
    o.named_ = true;
    unfinished.dir = o.dir_;
    guard();
  }
  if (o.fd_ < 0) return std::nullopt;
  o.base_ = base;

  // Owner first: changing it clears the setuid and setgid bits the mode
  // then puts back. An owner or group we cannot give it means the file is
  // written in place instead.
  if (exists && (fchown(o.fd_, st.stx_uid, st.stx_gid) != 0 || fchmod(o.fd_, st.stx_mode & 07777) != 0))
    return std::nullopt;
  return o;
}

std::optional<Output> Output::open(const char* path, std::span<const FileId> inputs) {
  if (auto o = replacement(path)) return o;
  struct stat st;
  if (stat(path, &st) == 0 && S_ISREG(st.st_mode) &&
      std::find(inputs.begin(), inputs.end(), FileId{st.st_dev, st.st_ino}) != inputs.end())
    return std::nullopt;
  Output o;
  bool created = true;
  o.fd_ = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (o.fd_ < 0 && errno == EEXIST) {
    created = false;
    o.fd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  if (o.fd_ < 0) return std::nullopt;
  if (fstat(o.fd_, &st) == 0 && S_ISREG(st.st_mode)) {
    unfinished.in_place = o.fd_;
    if (created && std::strlen(path) < sizeof unfinished.created) std::strcpy(unfinished.created, path);
    guard();
  }
  return o;
}

Output::Output(Output&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)),
      dir_(std::exchange(o.dir_, -1)),
      base_(std::move(o.base_)),
      named_(o.named_),
      failed_(o.failed_.load()) {}

Output::~Output() {
  if (fd_ >= 0) {
    undo();
    close(fd_);
  }
  if (dir_ >= 0) close(dir_);
}

bool write_all(int fd, const void* p, std::size_t n) {
  auto* c = static_cast<const char*>(p);
  while (n > 0) {
    ssize_t w = ::write(fd, c, std::min(n, std::size_t(1) << 30));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    c += w;
    n -= std::size_t(w);
  }
  return true;
}

bool Output::write(const void* p, std::size_t n) {
  if (!failed_ && !write_all(fd_, p, n)) failed_ = true;
  return !failed_;
}

bool Output::write_at(const void* p, std::size_t n, std::size_t offset) {
  auto* c = static_cast<const char*>(p);
  while (n > 0 && !failed_) {
    ssize_t w = pwrite(fd_, c, n, off_t(offset));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) failed_ = true;
    if (w > 0) c += w, n -= std::size_t(w), offset += std::size_t(w);
  }
  return !failed_;
}

bool Output::restart() {
  failed_ = failed_ || base_.empty() || ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0;
  return !failed_;
}

bool Output::commit() {
  if (failed_) return false;  // the destructor undoes it
  int fd = std::exchange(fd_, -1);
  if (base_.empty()) {  // written in place
    unfinished.in_place = -1;
    unfinished.created[0] = '\0';
    return close(fd) == 0;
  }
  // Named and renamed with every signal held: between the two steps the
  // file has a name that a signal would leave behind.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  bool ok = named_ || link_unnamed(fd, dir_, unfinished.temp);
  if (ok) unfinished.dir = dir_;
  ok = close(fd) == 0 && ok;
  ok = ok && renameat(dir_, unfinished.temp, dir_, base_.c_str()) == 0;
  if (ok) unfinished.temp[0] = '\0';
  undo();
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

bool save_file(const char* path, std::string_view bytes) {
  auto out = Output::open(path);
  return out && out->write(bytes.data(), bytes.size()) && out->commit();
}

}  // namespace frame

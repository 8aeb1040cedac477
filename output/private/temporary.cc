#include "temporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace frame {

namespace {

const char name_letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// Removes the files of the directory open as `fd`: a set's frames.
void empty_directory(int fd) {
  DIR* files = fdopendir(dup(fd));
  if (!files) return;
  while (dirent* f = readdir(files))
    if (std::strcmp(f->d_name, ".") != 0 && std::strcmp(f->d_name, "..") != 0) unlinkat(fd, f->d_name, 0);
  closedir(files);
}

}  // namespace

bool still_named(int dir, const char* name, int fd) {
  struct stat open, named;
  return fstat(fd, &open) == 0 && fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

std::string temp_name() {
  unsigned char r[8];
  ssize_t got;
  while ((got = getrandom(r, sizeof r, 0)) < 0 && errno == EINTR) {
  }
  if (got != ssize_t(sizeof r)) return "";
  std::string name = ".frame-";
  for (unsigned char c : r) name += name_letters[c % 36];
  return name;
}

bool temp_named(const char* n) {
  return std::strlen(n) == 15 && std::strncmp(n, ".frame-", 7) == 0 && std::strspn(n + 7, name_letters) == 8;
}

Lock lock_file(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::held;
  switch (errno) {
    case EWOULDBLOCK:
      return Lock::taken;
    case ENOLCK:  // NFS without its lock service; the kernel's own locks fail with ENOMEM
    case EINVAL:
    case EOPNOTSUPP:
    case ENOSYS:
      return Lock::none;
    default:
      return Lock::failed;
  }
}

int new_temporary(int dir, unsigned mode, std::string& name, Lock& how) {
  int fd = -1;
  how = Lock::failed;
  take_temp_name(name, [&](const char* n) {
    if ((fd = openat(dir, n, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode)) < 0) return false;
    how = lock_file(fd);
    int err = errno;
    bool named = still_named(dir, n, fd);
    if (how == Lock::held && named) return true;
    // A clean-up that locked it removes it too; with no lock taken, so do we.
    if (how != Lock::held && named) unlinkat(dir, n, 0);
    close(fd);
    fd = -1;
    // Its lock or its name another's: another name.
    errno = how == Lock::none || how == Lock::failed ? err : EEXIST;
    return false;
  });
  // Given up: all that tells is whether the file system has no locks.
  if (fd < 0 && how != Lock::none) how = Lock::failed;
  return fd;
}

void remove_left_behind(int dir) {
  int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd < 0 ? nullptr : fdopendir(fd);
  if (!d) {
    if (fd >= 0) close(fd);
    return;
  }
  while (dirent* e = readdir(d)) {
    struct stat st;
    if (!temp_named(e->d_name) || fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        (st.st_uid != geteuid() && geteuid() != 0))
      continue;
    // A file of one name, or the directory of a set of frames (frame_set.h).
    bool set = S_ISDIR(st.st_mode);
    if (!set && (!S_ISREG(st.st_mode) || st.st_nlink != 1)) continue;
    int t = openat(dir, e->d_name, (set ? O_DIRECTORY : 0) | O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (t < 0 && !set) t = openat(dir, e->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (t < 0) continue;
    // Locked, it is still the file of that name: no other clean-up took it
    // away in between.
    if (flock(t, LOCK_EX | LOCK_NB) == 0 && still_named(dir, e->d_name, t)) {
      if (set) empty_directory(t);
      unlinkat(dir, e->d_name, set ? AT_REMOVEDIR : 0);
    }
    close(t);
  }
  closedir(d);
}

}  // namespace frame

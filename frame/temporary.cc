/*
 * Gives temporary entries their random names and removes those a killed run left behind. An entry
 * is removed only if it bears such a name, is of the expected kind, belongs to the effective user
 * and can be locked without waiting. A second stat, through the opened descriptor, confirms the
 * name still leads to the entry first examined.
 */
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

// A name temp_name() gives.
bool temp_named(const char* n) {
  // Fifteen characters: the seven of the prefix, then eight drawn from name_letters, as
  // temp_name() builds them.
  return std::strlen(n) == 15 && std::strncmp(n, ".frame-", 7) == 0 && std::strspn(n + 7, name_letters) == 8;
}

}  // namespace

std::string temp_name() {
  unsigned char r[8];
  ssize_t got;
  while ((got = getrandom(r, sizeof r, 0)) < 0 && errno == EINTR) {
  }
  // A failure other than an interrupted call, or a short read, gives "" rather than a name from
  // fewer random bytes.
  if (got != ssize_t(sizeof r)) return "";
  std::string name = ".frame-";
  for (unsigned char c : r) name += name_letters[c % 36];
  return name;
}

void remove_left_behind(int dir) {
  int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd < 0 ? nullptr : fdopendir(fd);
  if (!d) {
    if (fd >= 0) close(fd);
    return;
  }
  while (dirent* e = readdir(d)) {
    struct stat st, held;
    if (!temp_named(e->d_name) || fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != geteuid())
      continue;
    int t = openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Opening for writing when reading is refused still gives a descriptor that flock can lock.
    if (t < 0) t = openat(dir, e->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (t < 0) continue;
    if (flock(t, LOCK_EX | LOCK_NB) == 0 && fstat(t, &held) == 0 && held.st_dev == st.st_dev &&
        held.st_ino == st.st_ino)
      unlinkat(dir, e->d_name, 0);
    close(t);
  }
  closedir(d);
}

void remove_left_behind_sets(int dir) {
  int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd < 0 ? nullptr : fdopendir(fd);
  if (!d) {
    if (fd >= 0) close(fd);
    return;
  }
  while (dirent* e = readdir(d)) {
    struct stat st, held;
    if (!temp_named(e->d_name) || fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != geteuid())
      continue;
    int set = openat(dir, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (set < 0) continue;
    if (flock(set, LOCK_EX | LOCK_NB) == 0 && fstat(set, &held) == 0 && held.st_dev == st.st_dev &&
        held.st_ino == st.st_ino) {
      // A duplicate, because closedir closes the descriptor it is given, while `set` must stay
      // open for unlinkat and to keep holding the lock.
      if (DIR* files = fdopendir(dup(set))) {
        while (dirent* f = readdir(files))
          if (std::strcmp(f->d_name, ".") != 0 && std::strcmp(f->d_name, "..") != 0) unlinkat(set, f->d_name, 0);
        closedir(files);
      }
      unlinkat(dir, e->d_name, AT_REMOVEDIR);
    }
    close(set);
  }
  closedir(d);
}

}  // namespace frame

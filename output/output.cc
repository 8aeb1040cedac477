#include "output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <utility>

#include "attributes.h"
#include "descriptors.h"
#include "io.h"
#include "path.h"
#include "pending.h"
#include "temporary.h"

// Which way an output takes, examined once, before any input is opened:
//
//   descriptor  The path names one of our open descriptors: its resolution
//               ends in our descriptor table, by any spelling or link
//               (/dev/stdout, /dev/fd//1, /proc/PID/task/TID/fd/1, ...):
//               written through it as it stands, at its offset and in its
//               mode, never truncated or replaced, as cat would.
//   replace     A path that names nothing yet, or a plain file of one name
//               that is ours (or we are root), that we may write, and that
//               is no mount point: a new file is made beside it, unnamed
//               (named, where the file system has no unnamed files) and
//               locked before anyone can see it, with its owner, group,
//               mode and every extended attribute, ACLs included, and
//               renamed over it once complete.
//   in_place    A device, FIFO or socket; a file of several names; a mount
//               point; another user's file; a directory where we may not
//               make a file; an owner, group or attribute the new file may
//               not be given; a file reached through a link whose name
//               /proc cannot tell; a dangling link (the kernel makes its
//               target); a file system with neither unnamed files nor
//               locks: written in place, as cp would, once every input is
//               read, and emptied if the write or the close fails.
//   refuse      A path that cannot be examined, a directory, a descriptor
//               closed or not open for writing (or reached by a link the
//               kernel would not follow), a file we may not write, a name
//               temp_name() could give, and any shortage (descriptors,
//               inodes, space, quota, memory) or other error met on the
//               way: "Can't open output file", the file untouched. A
//               shortage is never a reason to write in place.
//
// And whatever its way, an output that is one of the inputs and is not
// replaced is refused before it is opened.

namespace frame {

namespace {

using Way = Output::Way;

// The way left when a step toward a replacement fails with `err`: a right
// we lack, or no name to give the new file, means writing in place;
// anything else, a shortage above all, means failing.
Way after(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EINVAL:   // an owner this system cannot name, an attribute it will not take
    case ENOTSUP:
    case ENOENT:   // no /proc to name a file by
      return Way::in_place;
    default:
      return Way::refuse;
  }
}

// A file system (or a kernel) without unnamed files.
bool no_unnamed_files(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

// A path's directory and last name; false when that name is no file's.
bool split(const std::string& p, std::string& dir, std::string& base) {
  auto [d, name] = dir_name(p);
  dir = d, base = name;
  return !base.empty() && base != "." && base != "..";
}

std::string proc_name(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The name the kernel knows an open file by, or "".
std::string name_of(int fd) {
  char name[PATH_MAX];
  ssize_t n = readlink(proc_name(fd).c_str(), name, sizeof name);
  return n > 0 && std::size_t(n) < sizeof name && name[0] == '/' ? std::string(name, std::size_t(n)) : "";
}

bool mount_point(int file, int dir) {
  struct statx sx;
  if (statx(file, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &sx) == 0 && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
    return sx.stx_attributes & STATX_ATTR_MOUNT_ROOT;
  struct stat f, d;  // an older kernel: a file of another file system at least
  return fstat(file, &f) != 0 || fstat(dir, &d) != 0 || f.st_dev != d.st_dev;
}

// Whether standard output goes to the file, by whatever name or descriptor.
bool is_stdout(int file) {
  struct stat out, std_out;
  return fstat(file, &out) == 0 && fstat(1, &std_out) == 0 && out.st_dev == std_out.st_dev &&
         out.st_ino == std_out.st_ino;
}

}  // namespace

Output::Output(const char* path) : path_(path) {
  if ((names_ = descriptor_named(path)) >= 0) {
    stdout_ = is_stdout(names_);
    if (open_for_writing(names_)) {
      way_ = Way::descriptor;
      fd_ = names_;
    }
    return;
  }
  // The kernel follows the links, by its rules for this process.
  int file = ::open(path, O_PATH | O_CLOEXEC);
  if (file >= 0) {
    stdout_ = is_stdout(file);
    way_ = examine(file);
    close(file);
  } else if (struct stat l; errno == ENOENT && lstat(path, &l) == 0 && S_ISLNK(l.st_mode)) {
    way_ = Way::in_place;  // a dangling link
  } else if (std::string dir; errno == ENOENT && split(path_, dir, base_)) {
    dir_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    way_ = dir_ < 0 ? Way::refuse : make_replacement(nullptr, nullptr);
  }
  if (way_ != Way::replace) abandon();  // written, if at all, once the inputs are read
}

// The way for the existing file `file` (an O_PATH descriptor).
Way Output::examine(int file) {
  struct stat st;
  if (fstat(file, &st) != 0 || S_ISDIR(st.st_mode)) return Way::refuse;
  if (!S_ISREG(st.st_mode)) return Way::in_place;
  if (Way w = locate(file, st); w != Way::replace) return w;
  // Not ours to write, whether or not it could be replaced (as cp).
  if (faccessat(dir_, base_.c_str(), W_OK, AT_EACCESS) != 0) return Way::refuse;
  if (st.st_nlink != 1 || (geteuid() != 0 && st.st_uid != geteuid()) || mount_point(file, dir_)) return Way::in_place;
  // Its attributes are read through /proc where there is one.
  std::string name = access("/proc/self/fd", X_OK) == 0 ? proc_name(file) : path_;
  return make_replacement(&st, name.c_str());
}

// Where the file lies: its directory in dir_ and its name there in base_.
// The name is the path's own when its last step is no link; otherwise the
// kernel's, read back from /proc.
Way Output::locate(int file, const struct stat& st) {
  struct stat l, found;
  if (lstat(path_.c_str(), &l) != 0) return after(errno);
  std::string where = S_ISLNK(l.st_mode) ? name_of(file) : path_, dir;
  if (where.empty() || !split(where, dir, base_)) return Way::in_place;
  dir_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir_ < 0 || fstatat(dir_, base_.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) return after(errno);
  // Another file by that name now: the kernel's way in is the sure one.
  if (found.st_dev != st.st_dev || found.st_ino != st.st_ino) return Way::in_place;
  return Way::replace;
}

// A new file beside the one `old` describes (nothing yet when null), with
// its owner, group, mode and attributes, read from `old_name`.
Way Output::make_replacement(const struct stat* old, const char* old_name) {
  // A file by a name of ours would be taken for one left behind, once
  // written, by the next run here.
  if (temp_named(base_.c_str())) return Way::refuse;
  // Any new file of ours may be named here, if only for a moment at commit():
  // the ones a killed run left go first.
  remove_left_behind(dir_);
  // Unnamed, so that nothing is ever left behind; it is named only when
  // complete, through /proc or, privileged, by its descriptor. A new file
  // gets the mode creating it would give; one that replaces another only
  // its owner's until it has that one's.
  unsigned mode = old ? 0600 : 0666;
  bool nameable = access("/proc/self/fd", X_OK) == 0 || geteuid() == 0;
  fd_ = nameable ? openat(dir_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode) : -1;
  if (fd_ < 0 && (!nameable || no_unnamed_files(errno))) {
    if (Way w = named_replacement(mode); w != Way::replace) return w;
  } else if (fd_ < 0) {
    return after(errno);
  } else if (Lock how = lock_file(fd_); how != Lock::held) {
    // Locked before it is named, or a clean-up could take it for one left behind.
    return how == Lock::none ? Way::in_place : Way::refuse;
  }
  // The lock lives as long as a descriptor of the file: this one keeps it
  // once the writing one is closed, until the rename is done.
  if ((spare_ = fcntl(fd_, F_DUPFD_CLOEXEC, 0)) < 0) return after(errno);
  if (!old) return Way::replace;
  // Owner first: changing it clears the setuid and setgid bits the mode
  // then puts back.
  mode_ = int(old->st_mode & 07777);
  if (fchown(fd_, old->st_uid, old->st_gid) != 0 || fchmod(fd_, mode_t(mode_)) != 0 ||
      !carry_attributes(old_name, fd_))
    return after(errno);
  return Way::replace;
}

// Where the file system has no unnamed files: a named one, locked while it
// is written, so that a later run can tell one left behind by a killed run.
// Where it has no locks either, nothing would tell: written in place.
Way Output::named_replacement(unsigned mode) {
  pending::Held held;  // made and known here at once
  Lock how;
  fd_ = new_temporary(dir_, mode, temp_, how);
  if (fd_ < 0) return how == Lock::none ? Way::in_place : after(errno);
  pending::temporary(dir_, temp_.c_str());
  pending_ = true;
  return Way::replace;
}

// Gives the unnamed replacement a name of its own beside the file.
bool Output::link_unnamed() {
  std::string proc = proc_name(fd_);
  if (!take_temp_name(temp_, [&](const char* name) {
        return linkat(AT_FDCWD, proc.c_str(), dir_, name, AT_SYMLINK_FOLLOW) == 0 ||
               (errno != EEXIST && linkat(fd_, "", dir_, name, AT_EMPTY_PATH) == 0);  // no /proc
      }))
    return false;
  pending::temporary(dir_, temp_.c_str());
  pending_ = true;
  return true;
}

// Drops whatever was made for this output.
void Output::abandon() {
  if (pending_) pending::undo();
  pending_ = false;
  if (fd_ >= 0 && way_ != Way::descriptor) close(fd_);
  if (spare_ >= 0) close(spare_);
  fd_ = spare_ = -1;
  temp_.clear();
}

Output::~Output() {
  abandon();
  if (dir_ >= 0) close(dir_);
}

bool Output::open(std::span<const FileId> inputs) {
  struct stat st;
  auto an_input = [&] { return std::find(inputs.begin(), inputs.end(), FileId{st.st_dev, st.st_ino}) != inputs.end(); };
  switch (way_) {
    case Way::replace:
      return true;
    case Way::refuse:
      return false;
    case Way::descriptor:
      return fstat(fd_, &st) == 0 && !an_input();
    case Way::in_place:
      break;
  }
  // Refused before it is opened: opening a FIFO waits for a reader.
  if (stat(path_.c_str(), &st) == 0 && an_input()) return false;
  bool made = false;
  fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0 && errno == ENOENT) {
    // Gone since, or a dangling link, whose target the kernel makes.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno == EEXIST) fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    made = fd_ >= 0;
  }
  if (fd_ < 0) return false;
  if (fstat(fd_, &st) != 0 || an_input()) {
    abandon();
    return false;
  }
  if (S_ISREG(st.st_mode)) {
    // Emptied, if need be, through a descriptor of its own, so that the
    // close that may report a failed write comes first (commit()).
    std::string name = made ? name_of(fd_) : "";
    if ((spare_ = fcntl(fd_, F_DUPFD_CLOEXEC, 0)) < 0) {
      if (!name.empty()) unlink(name.c_str());
      abandon();
      return false;
    }
    pending::in_place(spare_, name.empty() ? nullptr : name.c_str());
    pending_ = true;
    if (ftruncate(fd_, 0) != 0) return false;
  }
  return true;
}

bool Output::write(const void* p, std::size_t n) {
  if (!failed_ && !write_all(fd_, p, n)) failed_ = true;
  return !failed_;
}

bool Output::write_at(const void* p, std::size_t n, std::size_t offset) {
  if (!failed_ && !write_all(fd_, p, n, off_t(offset))) failed_ = true;
  return !failed_;
}

void Output::reserve(std::size_t bytes) {
  if (way_ == Way::replace && bytes > 0) fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes));
}

bool Output::restart() {
  failed_ = failed_ || way_ != Way::replace || ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0;
  return !failed_;
}

bool Output::commit() {
  if (failed_ || fd_ < 0) return false;  // the destructor undoes it
  switch (way_) {
    case Way::descriptor:
      fd_ = -1;  // not ours to close
      return true;
    case Way::in_place:
      // A write that NFS or a quota refuses may show only here: the file
      // is then emptied (by the destructor), not left part written.
      if (close(std::exchange(fd_, -1)) != 0) return false;
      if (pending_) pending::clear();
      pending_ = false;
      if (spare_ >= 0) close(std::exchange(spare_, -1));
      return true;
    default:
      break;
  }
  // A write by a process without the right to keep them cleared the setuid
  // and setgid bits: given again.
  if (mode_ >= 0 && (mode_ & 06000) && fchmod(fd_, mode_t(mode_)) != 0) return false;
  // Named and renamed with every signal held: between the two steps the
  // file has a name that a signal would leave behind.
  pending::Held held;
  bool ok = !temp_.empty() || link_unnamed();
  // The close reports what NFS or FUSE could not write; the lock stays
  // with spare_ until the rename is done.
  ok = close(std::exchange(fd_, -1)) == 0 && ok;
  ok = ok && renameat(dir_, temp_.c_str(), dir_, base_.c_str()) == 0;
  if (ok) pending::clear();
  else pending::undo();
  pending_ = false;
  temp_.clear();
  if (spare_ >= 0) close(std::exchange(spare_, -1));
  return ok;
}

void undo_outputs_on_signals() { pending::catch_signals(); }

bool save_file(const char* path, std::string_view bytes) {
  Output out(path);
  return out.open({}) && out.write(bytes.data(), bytes.size()) && out.commit();
}

}  // namespace frame

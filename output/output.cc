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
#include "way.h"

// An output's path examined for the facts way.cc decides on, the way it
// decides made ready, and the result written and put in place.

namespace frame {

namespace {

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
  int file = -1;  // what the path leads to, if anything, open O_PATH
  struct stat st;
  Facts facts = examine(file, st);
  way_ = decide(facts);
  if (way_ == Way::replace) way_ = after(make_replacement(file >= 0 ? &st : nullptr, file));
  if (file >= 0) close(file);
  if (way_ == Way::descriptor) fd_ = names_;  // not ours
  else if (way_ != Way::replace) abandon();  // written, if at all, once the inputs are read
}

// Gathers the facts decide() reads, and takes no step toward any way: the
// descriptor the path names, in names_; or the file the path leads to,
// open in `file` and described in `st`; and where it lies, or would, in
// dir_ and base_.
Facts Output::examine(int& file, struct stat& st) {
  Facts f;
  f.user = geteuid();
  if ((names_ = descriptor_named(path_.c_str())) >= 0) {
    f.descriptor = true;
    f.for_writing = open_for_writing(names_);
    stdout_ = is_stdout(names_);
    return f;
  }
  // The kernel follows the links, by its rules for this process.
  struct stat l;
  if ((file = ::open(path_.c_str(), O_PATH | O_CLOEXEC)) < 0) {
    f.open_err = errno;
    if (f.open_err == ENOENT && lstat(path_.c_str(), &l) != 0) f.open_err = errno;
    else if (f.open_err == ENOENT) f.dangling = S_ISLNK(l.st_mode);
    // Where a new file would lie; a dangling link's target the kernel makes.
    if (f.open_err == ENOENT && !f.dangling) locate(path_, f);
    return f;
  }
  stdout_ = is_stdout(file);
  if (fstat(file, &st) != 0) return f;
  f.type = st.st_mode & S_IFMT;
  f.links = st.st_nlink;
  f.owner = st.st_uid;
  // Where it lies matters only to a file that may be replaced. The name is
  // the path's own when its last step is no link; otherwise the kernel's,
  // read back from /proc.
  if (!S_ISREG(st.st_mode)) return f;
  if (lstat(path_.c_str(), &l) != 0) {
    f.locate_err = errno;
    return f;
  }
  std::string where = S_ISLNK(l.st_mode) ? name_of(file) : path_;
  if (where.empty() || !locate(where, f)) return f;
  struct stat found;
  if (fstatat(dir_, base_.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
    f.locate_err = errno;
    return f;
  }
  f.same = found.st_dev == st.st_dev && found.st_ino == st.st_ino;
  f.writable = faccessat(dir_, base_.c_str(), W_OK, AT_EACCESS) == 0;
  f.mount_point = mount_point(file, dir_);
  return f;
}

// Finds the directory and name `where` gives: the directory open in dir_,
// the name in base_. False when it gives none, or the directory cannot be
// opened (in the facts either way).
bool Output::locate(const std::string& where, Facts& f) {
  std::string dir;
  if (!(f.located = split(where, dir, base_))) return false;
  f.name = base_;
  if ((dir_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) < 0) f.locate_err = errno;
  return dir_ >= 0;
}

// A new file beside the one `old` describes (nothing yet when null), with
// its owner, group, mode and attributes, read from `file`, which leads to
// it; what that met.
Made Output::make_replacement(const struct stat* old, int file) {
  using enum Made::Step;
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
    if (Made m = named_replacement(mode); m.failed != none) return m;
  } else if (fd_ < 0) {
    return {unnamed, errno};
  } else if (Lock how = lock_file(fd_); how != Lock::held) {
    return {lock, errno, how};
  }
  // The lock lives as long as a descriptor of the file: this one keeps it
  // once the writing one is closed, until the rename is done.
  if ((spare_ = fcntl(fd_, F_DUPFD_CLOEXEC, 0)) < 0) return {carry, errno};
  if (!old) return {};
  // Owner first: changing it clears the setuid and setgid bits the mode
  // then puts back. Its attributes are read through /proc where there is one.
  mode_ = int(old->st_mode & 07777);
  std::string name = access("/proc/self/fd", X_OK) == 0 ? proc_name(file) : path_;
  if (fchown(fd_, old->st_uid, old->st_gid) != 0 || fchmod(fd_, mode_t(mode_)) != 0 ||
      !carry_attributes(name.c_str(), fd_))
    return {carry, errno};
  return {};
}

// Where the file system has no unnamed files: a named one, locked while it
// is written, so that a later run can tell one left behind by a killed run.
// Where it has no locks either, nothing would tell: written in place.
Made Output::named_replacement(unsigned mode) {
  pending::Held held;  // made and known here at once
  Lock how;
  fd_ = new_temporary(dir_, mode, temp_, how);
  if (fd_ < 0) return {Made::Step::named, errno, how};
  pending::temporary(dir_, temp_.c_str());
  pending_ = true;
  return {};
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

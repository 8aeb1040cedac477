#include "frame_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>

#include "attributes.h"
#include "behind.h"
#include "fail.h"
#include "io.h"
#include "output.h"
#include "path.h"
#include "pending.h"
#include "temporary.h"

namespace frame {

namespace {

// What a signal or exit() must undo: the set of the process, as it has one
// pending output (pending.h). Its writer marks each file it makes `busy`,
// and makes none once `stop`. Written with every signal held.
struct Pending {
  int dir = -1;
  int set = -1;
  char name[NAME_MAX + 1] = "";
  std::atomic<bool>* stop = nullptr;
  std::atomic<bool>* busy = nullptr;
};
Pending pending_set;

// Removes every entry of the directory `fd`. Async-signal-safe.
void empty_directory(int fd) {
  alignas(8) char buf[4096];
  for (int pass = 0; pass < 100; pass++) {
    bool any = false;
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = getdents64(fd, buf, sizeof buf)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        auto* e = reinterpret_cast<dirent64*>(buf + at);
        at += e->d_reclen;
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        unlinkat(fd, e->d_name, 0);
        any = true;
      }
    }
    if (!any) return;
  }
}

// The set's directory `name` in `dir`, open as `set`, with its files.
// Async-signal-safe.
void remove_directory(int dir, const char* name, int set) {
  empty_directory(set);
  unlinkat(dir, name, AT_REMOVEDIR);
}

// The pending set removed, once its writer has made its last file (it may
// be on another core). Async-signal-safe.
void remove_pending_set() {
  Pending& p = pending_set;
  if (p.set < 0) return;
  if (p.stop) *p.stop = true;
  for (int i = 0; p.busy && *p.busy && i < 1000; i++) {
    timespec ms{0, 1000000};
    nanosleep(&ms, nullptr);
  }
  remove_directory(p.dir, p.name, p.set);
  p.set = -1;
}

// Whether `name` is `base`.<digits>.fft.
bool frame_named(const std::string& name, const std::string& base) {
  if (name.size() < base.size() + 6 || !name.starts_with(base + ".") || !name.ends_with(".fft")) return false;
  std::string digits = name.substr(base.size() + 1, name.size() - base.size() - 5);
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
}

// A rename with flags (RENAME_NOREPLACE, RENAME_EXCHANGE); where the file
// system takes no flags, a plain rename, with `plain` set.
bool move(int from, const char* a, int to, const char* b, unsigned flags, bool& plain) {
  plain = false;
  if (renameat2(from, a, to, b, flags) == 0) return true;
  plain = errno == EINVAL;
  return plain && renameat(from, a, to, b) == 0;
}

}  // namespace

FrameSet::FrameSet(std::string prefix) : prefix_(std::move(prefix)) {
  auto [dir, base] = dir_name(prefix_);
  base_ = base;
  if (base_.empty() || base_ == "." || base_ == "..") return;
  dir_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir_ < 0) return;
  remove_left_behind(dir_);
  pending::Held held;  // made and known here at once
  take_temp_name(name_, [&](const char* name) {
    if (mkdirat(dir_, name, 0700) != 0) return false;
    set_ = openat(dir_, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (set_ < 0) {
      unlinkat(dir_, name, AT_REMOVEDIR);
      return false;
    }
    // Locked, where there are locks, before anyone's clean-up could: one
    // that locked it first removes it, and we take another name.
    if (lock_file(set_) != Lock::taken && still_named(dir_, name, set_)) return true;
    close(std::exchange(set_, -1));
    errno = EEXIST;
    return false;
  });
  if (set_ < 0) return;
  pending_set = {dir_, set_, "", nullptr, nullptr};
  std::strcpy(pending_set.name, name_.c_str());
  pending::set(remove_pending_set);
}

FrameSet::~FrameSet() {
  abandon();
  if (dir_ >= 0) close(dir_);
}

bool FrameSet::write(std::span<const float> values) {
  if (set_ < 0 || failed_) return false;
  if (!behind_) {
    values_ = values.size();
    behind_.emplace(set_, values_);
    // Its writer, for a signal to stop.
    pending::Held held;
    if (pending_set.set == set_) pending_set.stop = &behind_->stop, pending_set.busy = &behind_->busy;
  }
  count_++;
  // One length for every frame of a set.
  if (values.size() != values_ || !behind_->put(values)) failed_ = true;
  return !failed_;
}

void FrameSet::finish_writes() {
  if (behind_ && !behind_->finish()) failed_ = true;
}

std::string FrameSet::name(std::size_t k) const {
  std::string n = number(k), last = number(count_ > 0 ? count_ - 1 : 0);
  return base_ + "." + std::string(last.size() - std::min(last.size(), n.size()), '0') + n + ".fft";
}

std::string FrameSet::path(std::size_t k) const {
  auto [dir, base] = dir_name(prefix_);
  return prefix_.substr(0, prefix_.size() - base.size()) + name(k);
}

FrameSet::Outcome FrameSet::fail_with(Outcome o, std::string name) {
  failed_name_ = std::move(name);
  abandon();
  return o;
}

FrameSet::Outcome FrameSet::commit() {
  finish_writes();
  if (set_ < 0) return fail_with(Outcome::refused, prefix_ + ".*.fft");
  if (failed_) return fail_with(Outcome::failed, prefix_ + ".*.fft");
  return put_in_place();
}

// Each name examined by the output rules: a new name takes its frame by a
// rename; a plain file of one name that is ours is replaced by its frame,
// given its owner, mode and attributes, by exchanging the two, so that a
// failure can put it back; what the rules write otherwise (through a link,
// in place, through a descriptor) is written so first, one at a time; a
// name refused refuses the whole set before anything is changed.
FrameSet::Outcome FrameSet::put_in_place() {
  std::map<std::string, bool> beside;  // frame names found there; true once one of this set
  int scan = openat(dir_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (DIR* d = scan < 0 ? nullptr : fdopendir(scan)) {
    while (dirent* e = readdir(d))
      if (frame_named(e->d_name, base_)) beside[e->d_name] = false;
    closedir(d);
  } else {
    if (scan >= 0) close(scan);
    return fail_with(Outcome::refused, prefix_ + ".*.fft");
  }

  enum How : char { rename_new, exchange, through_output };
  std::vector<How> how(count_, rename_new);
  for (std::size_t k = 0; k < count_; k++) {
    auto found = beside.find(name(k));
    if (found == beside.end()) continue;
    found->second = true;
    std::string p = path(k);
    Output::Way way = Output(p.c_str()).way();
    if (way == Output::Way::refuse) return fail_with(Outcome::refused, p);
    how[k] = through_output;
    struct stat old;
    if (way != Output::Way::replace || lstat(p.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) continue;
    // Replaced here: ours takes what the rules would give a replacement.
    int fd = openat(set_, number(k).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0 && fchown(fd, old.st_uid, old.st_gid) == 0 && fchmod(fd, old.st_mode & 07777) == 0 &&
        carry_attributes(p.c_str(), fd))
      how[k] = exchange;
    if (fd >= 0) close(fd);
  }

  std::vector<std::uint32_t> words(values_);
  for (std::size_t k = 0; k < count_; k++) {
    if (how[k] != through_output) continue;
    std::string p = path(k);
    Output out(p.c_str());
    if (!out.open({})) return fail_with(Outcome::refused, p);
    int fd = openat(set_, number(k).c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && read_all(fd, words.data(), 4 * words.size()) == ssize_t(4 * words.size());
    if (fd >= 0) close(fd);
    if (!ok || !out.write(words.data(), 4 * words.size()) || !out.commit()) return fail_with(Outcome::failed, p);
  }

  // The rest at once, with every signal held; a step that fails puts back
  // the ones before it, save a file replaced where the file system cannot
  // exchange two.
  {
    pending::Held held;
    std::vector<char> plain(count_, false);
    for (std::size_t k = 0; k < count_; k++) {
      if (how[k] == through_output) continue;
      std::string from = number(k), to = name(k);
      bool p;
      if (move(set_, from.c_str(), dir_, to.c_str(), how[k] == exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE, p)) {
        plain[k] = p;
        continue;
      }
      while (k-- > 0) {
        if (how[k] == through_output || (how[k] == exchange && plain[k])) continue;
        from = number(k), to = name(k);
        if (how[k] == exchange)
          move(set_, from.c_str(), dir_, to.c_str(), RENAME_EXCHANGE, p);
        else
          move(dir_, to.c_str(), set_, from.c_str(), RENAME_NOREPLACE, p);
      }
      return fail_with(Outcome::failed, prefix_ + ".*.fft");
    }
  }
  for (auto& [n, ours] : beside)
    if (!ours) others_.push_back(n);
  abandon();  // what is left: the frames replaced
  return Outcome::done;
}

void FrameSet::abandon() {
  if (behind_) behind_->stop = true;  // the writer writes no more
  finish_writes();
  if (set_ < 0) return;
  {
    pending::Held held;
    remove_directory(dir_, name_.c_str(), set_);
    if (pending_set.set == set_) {
      pending_set.set = -1;
      pending::set(nullptr);
    }
  }
  close(set_);
  set_ = -1;
}

}  // namespace frame

#include "read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include "byteorder.h"
#include "fail.h"

namespace frame {

namespace {

constexpr std::size_t page = 4096;
// Reads go in pieces of this size: much larger ones cost the kernel more
// than they save in calls.
constexpr std::size_t chunk = std::size_t(1) << 20;
// Loads smaller than this are not worth a second thread.
constexpr std::size_t parallel_min = std::size_t(16) << 20;
// Enough for one value past the limit, so an over-long file is seen as such.
constexpr std::size_t max_bytes = std::size_t(max_length + 1) * 4;

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Reads bytes [from, to) of the file at their offsets, turning the whole
// values among them into host order when asked; false when any is missing.
bool read_at(int fd, char* buf, std::size_t from, std::size_t to, bool host_order) {
  for (std::size_t at = from; at < to;) {
    ssize_t r = pread(fd, buf + at, std::min(to - at, chunk), off_t(at));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    std::size_t done = at + std::size_t(r);
    if (host_order) swap_values({reinterpret_cast<float*>(buf) + at / 4, done / 4 - at / 4});
    at = done;
  }
  return true;
}

// Faulting fresh memory in costs most of a large load, so the first `bytes`
// of the file are read in two halves at once, the far one on another core.
// Values never straddle the halves, which meet at a page boundary.
bool read_halves(int fd, char* buf, std::size_t bytes, bool host_order) {
  std::size_t near = round_up(bytes / 2, page), whole = bytes / 4 * 4;
  bool far_ok = false;
  {
    std::jthread far;
    try {
      far = std::jthread([&] { far_ok = read_at(fd, buf, near, whole, host_order); });
    } catch (const std::system_error&) {
      return false;  // no thread: read the usual way
    }
    if (!read_at(fd, buf, 0, near, host_order)) return false;
  }
  return far_ok;
}

}  // namespace

ssize_t read_full(int fd, void* p, std::size_t bytes) {
  auto* c = static_cast<char*>(p);
  std::size_t got = 0;
  while (got < bytes) {
    ssize_t r = read(fd, c + got, bytes - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += std::size_t(r);
  }
  return ssize_t(got);
}

ssize_t read_full_at(int fd, void* p, std::size_t bytes, std::size_t offset) {
  auto* c = static_cast<char*>(p);
  std::size_t got = 0;
  while (got < bytes) {
    ssize_t r = pread(fd, c + got, bytes - got, off_t(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += std::size_t(r);
  }
  return ssize_t(got);
}

bool Input::rewind() { return lseek(fd_, 0, SEEK_SET) == 0; }

Input::Input(int fd, bool owned) : fd_(fd), owned_(owned) {
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  id_ = {st.st_dev, st.st_ino};
  regular_ = S_ISREG(st.st_mode);
  if (regular_ && st.st_size > 0) size_ = std::size_t(st.st_size);
  // A file whose size is known is refused by it at once; only those that
  // report none (pipes, /proc) are counted as they are read.
  if (size_ >= max_bytes) too_long();
}

Input::Input(Input&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)), owned_(o.owned_), id_(o.id_), regular_(o.regular_), size_(o.size_) {}

Input::~Input() {
  if (owned_ && fd_ >= 0) close(fd_);
}

std::optional<Input> Input::open(const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return Input(fd, true);
}

std::optional<Input> Input::borrow(int fd) { return Input(fd, false); }

std::optional<Frame> Input::load(bool host_order) {
  Frame f;
  std::size_t hint = size_;
  f.reserve(regular_ ? hint / 4 + 1 : 16 * page / 4);
  auto* buf = reinterpret_cast<char*>(f.data());

  // Only when both halves come back whole does reading go on after them (to
  // the end, wherever it is now); otherwise the file changed under us and is
  // read again from its start.
  std::size_t got = 0;  // bytes read
  if (hint >= parallel_min && lseek(fd_, 0, SEEK_CUR) == 0) {
    if (read_halves(fd_, buf, hint, host_order)) got = hint / 4 * 4;
    if (lseek(fd_, off_t(got), SEEK_SET) != off_t(got)) return std::nullopt;
  }
  for (;;) {
    if (got == f.capacity() * 4) {
      f.reserve(f.capacity() * 2);
      buf = reinterpret_cast<char*>(f.data());
    }
    ssize_t r = read_full(fd_, buf + got, std::min(f.capacity() * 4 - got, chunk));
    if (r < 0) return std::nullopt;  // a directory, an I/O error: unreadable
    if (r == 0) break;
    std::size_t before = got / 4;
    got += std::size_t(r);
    if (got >= max_bytes) too_long();
    // Swapped while the piece is still in cache.
    if (host_order) swap_values({f.data() + before, got / 4 - before});
  }
  f.resize(got / 4);
  return f;
}

std::optional<Frame> read_frame(const char* path) {
  auto in = Input::open(path);
  if (!in) return std::nullopt;
  return in->load();
}

std::optional<Frame> read_frame_fd(int fd) {
  auto in = Input::borrow(fd);
  if (!in) return std::nullopt;
  return in->load();
}

}  // namespace frame

#include "input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <type_traits>
#include <utility>

#include "byteorder.h"
#include "threads.h"
#include "fail.h"
#include "io.h"
#include "memory.h"
#include "sizes.h"

namespace frame {

namespace {

// Enough for one value past the limit, so an over-long file is seen as such.
constexpr std::size_t max_bytes = std::size_t(max_length + 1) * 4;

// Reads bytes [from, to) of the file (whole values) at their offsets,
// turning them into host order when asked; false when any is missing.
bool read_at(int fd, char* buf, std::size_t from, std::size_t to, bool host_order) {
  for (std::size_t at = from; at < to; at += whole_piece) {
    std::size_t n = std::min(to - at, whole_piece);
    if (read_all(fd, buf + at, n, off_t(at)) != ssize_t(n)) return false;
    if (host_order) swap_values({reinterpret_cast<float*>(buf) + at / 4, n / 4});
  }
  return true;
}

// Faulting fresh memory in costs most of a large load, so the first `bytes`
// of the file are read in two halves at once, the far one on another core.
// Values never straddle the halves, which meet at a page boundary.
bool read_halves(int fd, char* buf, std::size_t bytes, bool host_order) {
  std::size_t near = round_up(bytes / 2, page), whole = bytes / 4 * 4;
  bool near_ok = false, far_ok = false;
  at_once([&] { near_ok = read_at(fd, buf, 0, near, host_order); },
          [&] { far_ok = read_at(fd, buf, near, whole, host_order); });
  return near_ok && far_ok;
}

}  // namespace

bool Input::rewind() { return lseek(fd_, 0, SEEK_SET) == 0; }

Input::Input(int fd) : fd_(fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  id_ = {st.st_dev, st.st_ino};
  regular_ = S_ISREG(st.st_mode);
  if (regular_ && st.st_size > 0) size_ = std::size_t(st.st_size);
}

bool Input::over_length() const { return size_ >= max_bytes; }

Input::Input(Input&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)), id_(o.id_), regular_(o.regular_), size_(o.size_) {}

Input::~Input() {
  if (fd_ >= 0) close(fd_);
}

std::optional<Input> Input::open(const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return Input(fd);
}

Got Input::load_into(Frame& f) { return read(f); }

std::optional<Frame> Input::load() { return load_as<float>(); }

std::optional<Words> Input::load_words() { return load_as<std::uint32_t>(); }

template <class T>
std::optional<Values<T>> Input::load_as() {
  Values<T> f;
  switch (read(f)) {
    case Got::frame:
      return f;
    case Got::too_long:
      too_long();
    case Got::no_memory:
      out_of_memory();
    case Got::unreadable:
      break;
  }
  return std::nullopt;
}

// Host values are turned into host order as they come, while each piece is
// still in cache; words keep the file's order.
template <class T>
Got Input::read(Values<T>& f) {
  constexpr bool host_order = std::is_same_v<T, float>;
  if (over_length()) return Got::too_long;
  std::size_t hint = size_;
  f = Values<T>();
  if (!f.try_reserve(regular_ ? hint / 4 + 1 : 16 * page / 4)) return Got::no_memory;
  auto* buf = reinterpret_cast<char*>(f.data());
  // A file's size says how much of the memory its reading fills.
  if (regular_) populate({reinterpret_cast<std::byte*>(buf), hint});

  // Only when both halves come back whole does reading go on after them (to
  // the end, wherever it is now); otherwise the file changed under us and is
  // read again from its start.
  std::size_t got = 0;  // bytes read
  if (hint >= load_halves_min && lseek(fd_, 0, SEEK_CUR) == 0) {
    if (read_halves(fd_, buf, hint, host_order)) got = hint / 4 * 4;
    if (lseek(fd_, off_t(got), SEEK_SET) != off_t(got)) return Got::unreadable;
  }
  for (;;) {
    if (got == f.capacity() * 4) {
      if (!f.try_reserve(f.capacity() * 2)) return Got::no_memory;
      buf = reinterpret_cast<char*>(f.data());
    }
    ssize_t r = read_all(fd_, buf + got, std::min(f.capacity() * 4 - got, whole_piece));
    if (r < 0) return Got::unreadable;  // a directory, an I/O error
    if (r == 0) break;
    std::size_t before = got / 4;
    got += std::size_t(r);
    if (got >= max_bytes) return Got::too_long;
    // Swapped while the piece is still in cache.
    if (host_order) swap_values({reinterpret_cast<float*>(f.data()) + before, got / 4 - before});
  }
  f.resize(got / 4);
  return Got::frame;
}

std::optional<Frame> read_frame(const char* path) {
  auto in = Input::open(path);
  if (!in) return std::nullopt;
  return in->load();
}

}  // namespace frame

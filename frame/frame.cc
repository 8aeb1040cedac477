#include "frame.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace frame {

namespace {

constexpr std::size_t page = 4096;
// Loads smaller than this are not worth a second thread.
constexpr std::size_t parallel_min = std::size_t(16) << 20;
// Reads and writes go in pieces of this size: much larger ones cost the
// kernel more than they save in calls.
constexpr std::size_t chunk = std::size_t(1) << 20;
// Enough for one value past the limit, so an over-long file is seen as such.
constexpr std::size_t max_bytes = std::size_t(max_length + 1) * 4;

// The output that fail() must not leave behind.
Output* open_output = nullptr;

// The regular files loaded so far, so an output can tell it is one of them.
std::vector<std::pair<dev_t, ino_t>> inputs;

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

#if defined(__SANITIZE_ADDRESS__)
#define FRAME_CHECKED_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FRAME_CHECKED_MEMORY 1
#endif
#endif

#ifndef FRAME_CHECKED_MEMORY
// Frame memory is mapped rather than malloc'd: a frame read from a pipe
// grows by remapping, never by copying. (Transparent huge pages were
// measured too: compacting for them cost more than the faults they save.)
// Returns nullptr when memory is short.
void* mem_alloc(std::size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void* mem_grow(void* p, std::size_t old, std::size_t bytes) {
  void* q = mremap(p, old, bytes, MREMAP_MAYMOVE);
  return q == MAP_FAILED ? nullptr : q;
}

void mem_free(void* p, std::size_t bytes) { munmap(p, bytes); }

// Mapped memory keeps its slack.
std::size_t mem_fit(void*&, std::size_t capacity, std::size_t) { return capacity; }
#else
// Under AddressSanitizer frames are heap blocks of their exact size, so a
// read one past the end of a frame is reported.
void* mem_alloc(std::size_t bytes) { return std::calloc(bytes, 1); }
void* mem_grow(void* p, std::size_t, std::size_t bytes) { return std::realloc(p, bytes); }
void mem_free(void* p, std::size_t) { std::free(p); }
std::size_t mem_fit(void*& p, std::size_t capacity, std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (void* q = std::realloc(p, bytes)) {
    p = q;
    return bytes;
  }
  return capacity;
}
#endif

// Reads bytes [from, to) of the file at their offsets and puts the whole
// values among them in host order; false when any is missing.
bool read_at(int fd, char* buf, std::size_t from, std::size_t to) {
  for (std::size_t at = from; at < to;) {
    ssize_t r = pread(fd, buf + at, std::min(to - at, chunk), off_t(at));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    std::size_t done = at + std::size_t(r);
    swap_values({reinterpret_cast<float*>(buf) + at / 4, done / 4 - at / 4});
    at = done;
  }
  return true;
}

// The first `bytes` of the file into buf, the far half on another thread.
// Values never straddle the halves, which meet at a page boundary.
bool read_halves(int fd, char* buf, std::size_t bytes) {
  std::size_t near = round_up(bytes / 2, page), whole = bytes / 4 * 4;
  bool far_ok = false;
  {
    std::jthread far;
    try {
      far = std::jthread([&] { far_ok = read_at(fd, buf, near, whole); });
    } catch (const std::system_error&) {
      return false;  // no thread: read the usual way
    }
    if (!read_at(fd, buf, 0, near)) return false;
  }
  return far_ok;
}

[[noreturn]] void out_of_memory() { fail("Out Of Memory!!\n"); }

[[noreturn]] void too_long() { fail("File Too Long!! (more than %d values)\n", INT32_MAX); }

// A file that claims to be over the limit is counted through a small
// buffer first, so refusing it costs no memory. When it turns out shorter
// (it shrank), it is rewound and loaded as usual with the count as hint.
bool count_below_limit(int fd, std::size_t& hint) {
  static char scratch[1 << 20];
  std::size_t got = 0;
  for (;;) {
    ssize_t r = read(fd, scratch, sizeof scratch);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) break;
    got += std::size_t(r);
    if (got >= max_bytes) too_long();
  }
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  hint = got;
  return true;
}

}  // namespace

// Grows and fills a frame's mapping while a file is read.
class Loader {
 public:
  static std::optional<Frame> load(int fd);
};

Frame::Frame(std::int32_t length) {
  if (length <= 0) return;
  capacity_ = std::size_t(length) * 4;
  data_ = static_cast<float*>(mem_alloc(capacity_));
  if (!data_) out_of_memory();
  length_ = length;
}

Frame::Frame(Frame&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)),
      length_(std::exchange(o.length_, 0)),
      capacity_(std::exchange(o.capacity_, 0)) {}

Frame& Frame::operator=(Frame&& o) noexcept {
  if (this != &o) {
    this->~Frame();
    data_ = std::exchange(o.data_, nullptr);
    length_ = std::exchange(o.length_, 0);
    capacity_ = std::exchange(o.capacity_, 0);
  }
  return *this;
}

Frame::~Frame() {
  if (data_) mem_free(data_, capacity_);
  data_ = nullptr;
}

std::optional<Frame> Loader::load(int fd) {
  // The size the file system reports only sizes the first buffer; the
  // length is what reading delivers, so a pipe or a file that changes while
  // it is read still gives exactly the bytes read.
  struct stat st;
  std::size_t hint = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) hint = std::size_t(st.st_size);
  if (hint >= max_bytes && !count_below_limit(fd, hint)) return std::nullopt;
  Frame f;
  f.capacity_ = round_up(hint + 1, page);
  if (f.capacity_ < 16 * page && !S_ISREG(st.st_mode)) f.capacity_ = 16 * page;
  void* p = mem_alloc(f.capacity_);
  if (!p) out_of_memory();
  f.data_ = static_cast<float*>(p);

  // Faulting fresh memory in costs most of a large load, so a large file is
  // read in two halves at once, one on another core. Only when both halves
  // come back whole does the read go on after them (to the end, wherever
  // it is now); otherwise the file changed under us and is read again.
  std::size_t got = 0, swapped = 0;  // bytes read, values swapped
  if (hint >= parallel_min) {
    if (read_halves(fd, reinterpret_cast<char*>(f.data_), hint)) got = hint / 4 * 4;
    if (lseek(fd, off_t(got), SEEK_SET) != off_t(got)) return std::nullopt;
    swapped = got / 4;
  }
  for (;;) {
    if (got == f.capacity_) {
      std::size_t bigger = f.capacity_ * 2;
      void* q = mem_grow(f.data_, f.capacity_, bigger);
      if (!q) out_of_memory();
      f.data_ = static_cast<float*>(q);
      f.capacity_ = bigger;
    }
    std::size_t want = std::min(f.capacity_ - got, chunk);
    ssize_t r = read(fd, reinterpret_cast<char*>(f.data_) + got, want);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return std::nullopt;  // a directory, an I/O error: unreadable
    if (r == 0) break;
    got += std::size_t(r);
    if (got >= max_bytes) too_long();
    // Swapped while the chunk is still in cache.
    swap_values({f.data_ + swapped, got / 4 - swapped});
    swapped = got / 4;
  }
  f.length_ = static_cast<std::int32_t>(got / 4);
  void* p2 = f.data_;
  f.capacity_ = mem_fit(p2, f.capacity_, std::size_t(f.length_) * 4);
  f.data_ = static_cast<float*>(p2);
  return f;
}

std::optional<Frame> read_frame_fd(int fd) { return Loader::load(fd); }

std::optional<Frame> read_frame(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      std::find(inputs.begin(), inputs.end(), std::pair(st.st_dev, st.st_ino)) == inputs.end())
    inputs.emplace_back(st.st_dev, st.st_ino);
  auto f = Loader::load(fd);
  close(fd);
  return f;
}

Frame load_or_fail(const char* path, const char* message) {
  auto f = read_frame(path);
  if (!f) fail("%s", message);
  return std::move(*f);
}

// Cloned for AVX2, where a byte shuffle swaps eight values at once; the
// result is the same bits either way.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void swap_values(std::span<float> v) {
  if constexpr (std::endian::native == std::endian::little) {
    auto* w = reinterpret_cast<std::uint32_t*>(v.data());
    for (std::size_t i = 0; i < v.size(); i++) w[i] = __builtin_bswap32(w[i]);
  }
}

namespace {

// The temporary file being written, for a signal that ends the program.
char doomed[PATH_MAX + 8];

void remove_doomed(int sig) {
  unlink(doomed);
  signal(sig, SIG_DFL);
  raise(sig);
}

// Opens a temporary file beside `path` that will take its place, with the
// permissions and owner of the file it replaces; -1 when there is no room.
int open_beside(const std::string& path, std::string& temp) {
  temp = path + ".XXXXXX";
  if (temp.size() >= sizeof doomed) {
    temp.clear();
    return -1;
  }
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    temp.clear();
    return -1;
  }
  // Interrupted, the program leaves no half-written file behind.
  std::memcpy(doomed, temp.c_str(), temp.size() + 1);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
    if (signal(sig, remove_doomed) == SIG_IGN) signal(sig, SIG_IGN);
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    fchmod(fd, st.st_mode & 07777);
    if (fchown(fd, st.st_uid, st.st_gid) != 0) { /* stays ours */ }
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  return fd;
}

// A plain file, or none yet, can be replaced by a whole new one; a device, a
// FIFO, a symbolic link or a file of several names must be written in place.
bool replaceable(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0 ? S_ISREG(st.st_mode) && st.st_nlink == 1 : errno == ENOENT;
}

}  // namespace

Output::Output(const char* path) : path_(path) {
  // Written beside its path and renamed over it once complete: a write
  // that fails then leaves what was there whole, an input among them.
  struct stat st;
  bool input = stat(path, &st) == 0 && S_ISREG(st.st_mode) &&
               std::find(inputs.begin(), inputs.end(), std::pair(st.st_dev, st.st_ino)) != inputs.end();
  if (input || replaceable(path)) fd_ = open_beside(path_, temp_);
  if (fd_ < 0) fd_ = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);  // in place
  if (fd_ < 0) frame::fail("Can't open output file %s\n", path);
  regular_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  open_output = this;
}

Output::Output(const char* path, Beside) : path_(path) {
  fd_ = open_beside(path_, temp_);
  regular_ = fd_ >= 0;
  if (fd_ >= 0) open_output = this;
}

Output::~Output() {
  if (fd_ >= 0) ::close(fd_);
  if (open_output == this) open_output = nullptr;
}

void Output::close() {
  if (::close(std::exchange(fd_, -1)) != 0) failed_ = true;
  if (!failed_ && !temp_.empty() && rename(temp_.c_str(), path_.c_str()) != 0) failed_ = true;
  if (!failed_) doomed[0] = '\0';
  if (failed_) frame::fail("Can't write output file %s\n", path_.c_str());
  open_output = nullptr;
}

bool write_all(int fd, const void* p, std::size_t n) {
  auto* c = static_cast<const char*>(p);
  while (n > 0) {
    ssize_t w = write(fd, c, std::min(n, chunk));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    c += w;
    n -= std::size_t(w);
  }
  return true;
}

bool save_file(const char* path, std::string_view bytes) {
  std::string temp;
  int fd = open_beside(path, temp);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes.data(), bytes.size());
  ok = ::close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), path) == 0) {
    doomed[0] = '\0';
    return true;
  }
  unlink(temp.c_str());
  doomed[0] = '\0';
  return false;
}

void write_frame(Frame&& frame, Output& out) {
  Frame f = std::move(frame);
  // Each piece is put in file byte order just before it is written.
  std::span<float> v = f.values();
  for (std::size_t i = 0; i < v.size(); i += chunk / 4) {
    std::span<float> piece = v.subspan(i, std::min(chunk / 4, v.size() - i));
    swap_values(piece);
    if (!write_all(out.fd(), piece.data(), piece.size_bytes())) {
      out.fail();
      return;
    }
  }
}

void stdout_failed() {
  std::fputs("Can't write standard output\n", stderr);
  std::exit(1);
}

void flush_stdout() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) stdout_failed();
}

namespace {

// Reads until `bytes` are in or the input ends: the count read, or -1.
ssize_t read_full(int fd, char* p, std::size_t bytes) {
  std::size_t got = 0;
  while (got < bytes) {
    ssize_t r = read(fd, p + got, bytes - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += std::size_t(r);
  }
  return ssize_t(got);
}

}  // namespace

// Converts frames straight from the inputs to the output, a piece at a
// time, so that no frame is ever held whole: convert(first, pieces) turns
// pieces[0], the values from index `first` of the first input, into the
// output's, given the same values of the others. Pieces start at even
// indices, so no bin is split. The output is written beside `out_path` and
// takes its place once every input has been read to its end; inputs of
// different lengths fail with "Files Not Same Length!!". Returns false,
// having touched no input, when the output is not a plain file that can be
// replaced so; the caller then loads its inputs whole.
static bool stream_frames(std::span<const char* const> paths, const char* out_path, const char* message,
                   const std::function<void(std::size_t, std::span<const std::span<float>>)>& convert) {
  if (!replaceable(out_path)) return false;
  Output out(out_path, Output::beside);
  if (out.fd() < 0) return false;  // no room beside it

  struct Input {
    int fd;
    std::vector<float> piece[2];  // this piece and the next
    ssize_t bytes[2] = {0, 0};    // read into each, -1 on an error
  };
  std::vector<Input> in;
  std::size_t piece = 0;  // bytes a piece, a whole number of bins
  for (const char* p : paths) {
    int fd = open(p, O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("%s", message);
    in.push_back({fd, {}});
    // Small files take small pieces.
    struct stat st;
    bool small = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) < chunk;
    piece = std::max(piece, small ? round_up(std::size_t(st.st_size) + 1, 8) : chunk);
  }
  for (auto& i : in)
    for (auto& b : i.piece) b.resize(piece / 4);
  auto read_piece = [&in, piece](int slot) {
    for (auto& i : in) i.bytes[slot] = read_full(i.fd, reinterpret_cast<char*>(i.piece[slot].data()), piece);
  };

  read_piece(0);
  std::vector<std::span<float>> pieces(in.size());
  bool ended = false;
  for (std::size_t first = 0, cur = 0; !ended; first += piece / 4, cur ^= 1) {
    for (auto& i : in)
      if (i.bytes[cur] < 0) fail("%s", message);
    // Every input ends in the same piece, on the same whole value.
    auto whole = [&](const Input& i) { return std::size_t(i.bytes[cur]); };
    std::size_t n = whole(in[0]) / 4;
    ended = whole(in[0]) < piece;
    for (auto& i : in)
      if (whole(i) / 4 != n || (whole(i) < piece) != ended) fail("Files Not Same Length!!\n");
    if (first + n > std::size_t(max_length)) too_long();

    // The next piece is read on another core while this one is converted
    // and written.
    std::jthread next;
    if (!ended) {
      try {
        next = std::jthread(read_piece, int(cur ^ 1));
      } catch (const std::system_error&) {
        read_piece(int(cur ^ 1));
      }
    }
    for (std::size_t j = 0; j < in.size(); j++) {
      pieces[j] = std::span<float>(in[j].piece[cur].data(), n);
      swap_values(pieces[j]);
    }
    convert(first, pieces);
    swap_values(pieces[0]);
    if (!write_all(out.fd(), pieces[0].data(), n * 4)) out.fail();  // inputs are still read to the end
  }
  for (auto& i : in) close(i.fd);
  out.close();
  return true;
}

void convert_frame(const char* in, const char* out, const char* message,
                   const std::function<void(std::size_t, std::span<float>)>& convert) {
  const char* paths[] = {in};
  if (stream_frames(paths, out, message, [&](std::size_t first, auto v) { convert(first, v[0]); })) return;
  Frame data = load_or_fail(in, message);
  Output file_out(out);
  convert(0, data.values());
  write_frame(std::move(data), file_out);
  file_out.close();
}

void convert_frames(const char* in, const char* in2, const char* out, const char* message,
                    const std::function<void(std::size_t, std::span<float>, std::span<const float>)>& convert) {
  const char* paths[] = {in, in2};
  if (stream_frames(paths, out, message, [&](std::size_t first, auto v) { convert(first, v[0], v[1]); }))
    return;
  Frame data = load_or_fail(in, message);
  Frame data2 = load_or_fail(in2, message);
  // A shorter input would be read past its end; a longer one cut silently.
  if (data.size() != data2.size()) fail("Files Not Same Length!!\n");
  Output file_out(out);
  convert(0, data.values(), data2.values());
  write_frame(std::move(data), file_out);
  file_out.close();
}

void fail(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vprintf(fmt, ap);
  va_end(ap);
  std::fflush(stdout);
  // An output that was opened is incomplete now: when it is a regular file,
  // remove it rather than leave a frame that looks valid.
  if (open_output && open_output->regular()) unlink(open_output->written_path().c_str());
  std::exit(1);
}

}  // namespace frame

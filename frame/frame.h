// Frame files: big-endian float32 values, no header. The packed spectrum
// layout is element 0 the DC value, element 1 the Nyquist value, then bins
// (re, im) at even k >= 2.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <thread>
#include <vector>

namespace frame {

// A frame never holds more values than a signed 32-bit count can name.
inline constexpr std::int64_t max_length = INT32_MAX;

// One frame in host byte order, allocated in one piece and owned alone.
class Frame {
 public:
  Frame() = default;
  // A zeroed frame of `length` values; fails the program when memory is short.
  explicit Frame(std::int32_t length);
  Frame(Frame&& o) noexcept;
  Frame& operator=(Frame&& o) noexcept;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  ~Frame();

  float* data() { return data_; }
  const float* data() const { return data_; }
  std::int32_t size() const { return length_; }
  float& operator[](std::size_t k) { return data_[k]; }
  float operator[](std::size_t k) const { return data_[k]; }
  std::span<float> values() { return {data_, std::size_t(length_)}; }
  std::span<const float> values() const { return {data_, std::size_t(length_)}; }

 private:
  friend class Loader;
  float* data_ = nullptr;
  std::int32_t length_ = 0;
  std::size_t capacity_ = 0;  // bytes mapped
};

// Loads the whole frame file at `path` in one pass (pipes included). Returns
// nothing when the file cannot be opened or read; the caller prints its own
// message. A file of too many values, or one that does not fit in memory,
// fails the program with the suite's message.
std::optional<Frame> read_frame(const char* path);

// Loads from an open descriptor, which is left open. Same results as above.
std::optional<Frame> read_frame_fd(int fd);

// An output frame file, opened when constructed; failing to open fails the
// program. A plain file (or a new one) is written beside its path and
// renamed over it by close(), with the permissions and owner of the file it
// replaces; a device, a FIFO, a symbolic link or a file of several names is
// opened in place ("wb", created for everyone less the umask), unless it is
// one of the inputs.
class Output {
 public:
  explicit Output(const char* path);
  // A temporary file beside `path`, renamed over it by close(); fd() is -1
  // when it cannot be made there.
  static constexpr struct Beside {} beside{};
  Output(const char* path, Beside);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  bool regular() const { return regular_; }
  // The file being written: the path, or a temporary beside it.
  const std::string& written_path() const { return temp_.empty() ? path_ : temp_; }
  // Marks the output as failed; close() then reports it.
  void fail() { failed_ = true; }
  // The one place where writing is judged: a failed write or close removes
  // a regular output file, so no truncated frame is left, and fails the
  // program with "Can't write output file". An output written beside its
  // path takes its place here.
  void close();

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
  bool regular_ = false;
  bool failed_ = false;
};

// One input converted into the output by convert(first, values), which
// turns the values from index `first` on into the output's, in place:
// streamed when the output allows it, otherwise with the frame held whole.
void convert_frame(const char* in, const char* out, const char* message,
                   const std::function<void(std::size_t, std::span<float>)>& convert);

// The same for two inputs of one length: the first converted, given the
// same values of the second.
void convert_frames(const char* in, const char* in2, const char* out, const char* message,
                    const std::function<void(std::size_t, std::span<float>, std::span<const float>)>& convert);

// Writes every value of `f` as four big-endian bytes. Takes the frame, since
// its memory is reused for the file's byte order.
void write_frame(Frame&& f, Output& out);

// Puts `bytes` in place as the whole file at `path`, the way every output
// of the suite takes its place. False when it cannot, with nothing printed
// and nothing left behind; the program goes on.
bool save_file(const char* path, std::string_view bytes);

// Writes all `n` bytes, retrying short writes; false on error.
bool write_all(int fd, const void* p, std::size_t n);

// The magnitude rule shared by the arithmetic tools: single-precision
// squares and sum, a double-precision square root, rounded to single.
inline float bin_magnitude(float re, float im) {
  float a = im * im;
  float b = re * re;
  float s = a + b;
  return static_cast<float>(std::sqrt(static_cast<double>(s)));
}

// The walk over the bins: f(k, re, im) for k = 2, 4, ... < length. A lone
// last value (odd length) is a bin whose imaginary part is 0.0.
// With `first` and `last` (first even) only the bins from first up to last.
template <class F>
inline void for_each_bin(std::span<const float> v, F f, std::size_t first = 2,
                         std::size_t last = SIZE_MAX) {
  std::size_t end = std::min(last, v.size()), k = first;
  for (; k + 1 < end; k += 2) f(k, v[k], v[k + 1]);
  if (k < end) f(k, v[k], 0.0f);  // only when end is the odd length
}

// The walk for a frame converted in place: each bin (re, im) becomes the
// pair f(re, im); a lone last value takes the pair's first only. Written
// without branches in the loop, so that it vectorises.
template <class F>
inline void map_bins(std::span<float> v, F f, std::size_t first = 2) {
  std::size_t n = v.size(), k = first;
  float* p = v.data();
  for (; k + 1 < n; k += 2) {
    auto [re, im] = f(p[k], p[k + 1]);
    p[k] = re;
    p[k + 1] = im;
  }
  if (k < n) p[k] = f(p[k], 0.0f).first;
}

// The same walk spread over the machine's cores, for costly per-bin work.
// f may touch its own bin only; bins are independent and every sum keeps
// its order, so the result is that of one walk.
template <class F>
void parallel_bins(std::span<const float> v, F f, std::size_t first = 2) {
  std::size_t n = v.size(), workers = std::max(1u, std::thread::hardware_concurrency());
  if (n < (std::size_t(1) << 16) || workers == 1) return for_each_bin(v, f, first);
  std::size_t step = ((n - first) / workers + 2) & ~std::size_t(1);
  std::vector<std::jthread> pool;
  for (std::size_t from = first + step; from < n; from += step) {
    try {
      pool.emplace_back([=] { for_each_bin(v, f, from, from + step); });
    } catch (const std::system_error&) {  // no thread to be had: walk here
      for_each_bin(v, f, from, from + step);
    }
  }
  for_each_bin(v, f, first, first + step);
}

// Stores an output bin; only the slots that exist in the frame are written.
inline void put_bin(std::span<float> out, std::size_t k, float re, float im) {
  out[k] = re;
  if (k + 1 < out.size()) out[k + 1] = im;
}

// Failing with a message: printed on standard output, as every message of
// the suite is, then status 1.
[[noreturn]] void fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Standard output that cannot be written is a failure too. Its message goes
// to standard error, since standard output is what failed.
[[noreturn]] void stdout_failed();
// Flushes standard output, failing as above when it cannot be written.
void flush_stdout();

// Loads an input or fails with the tool's own message for it.
Frame load_or_fail(const char* path, const char* message);

// Big-endian conversion, in place.
void swap_values(std::span<float> v);

}  // namespace frame

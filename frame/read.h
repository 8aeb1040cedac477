// Reading frame files: an input opened once, read in pieces or whole. The
// length of a frame is what reading delivers, never the size a file reports,
// so pipes, FIFOs and files that change while read all work.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "frame.h"

namespace frame {

// Which file an input is, so an output can tell it would replace one.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

// An input file, open for reading until destroyed.
class Input {
 public:
  // Nothing when `path` cannot be opened. A regular file of more values
  // than a frame may hold fails the program at once, by its size.
  static std::optional<Input> open(const char* path);
  // Takes an open descriptor, which stays the caller's.
  static std::optional<Input> borrow(int fd);
  Input(Input&& o) noexcept;
  Input& operator=(Input&&) = delete;
  ~Input();

  int fd() const { return fd_; }
  FileId id() const { return id_; }
  // A regular file; others (pipes, FIFOs, devices) can be read only once.
  bool regular() const { return regular_; }
  // The size the file system reports: a hint for buffers, nothing more.
  std::size_t size_hint() const { return size_; }
  // Back to the start, to be read again.
  bool rewind();

  // The rest of the input, whole. With `host_order` the values are turned
  // into host order, otherwise they keep the file's. Nothing on a read
  // error; fails the program when memory is short or the frame too long.
  std::optional<Frame> load(bool host_order = true);

 private:
  Input(int fd, bool owned);
  int fd_;
  bool owned_;
  FileId id_;
  bool regular_ = false;
  std::size_t size_ = 0;
};

// The input at `path`, failing the program with `problems` when it cannot
// be opened.
Input open_input(const char* path);

// Loads the whole frame file at `path`, in host order. Nothing when it
// cannot be opened or read; the caller prints its own message.
std::optional<Frame> read_frame(const char* path);

// Loads from an open descriptor, which is left open. Same results.
std::optional<Frame> read_frame_fd(int fd);

}  // namespace frame

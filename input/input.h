// Reading frame files: an input opened once, read in pieces or whole. The
// length of a frame is what reading delivers, never the size a file reports,
// so pipes, FIFOs and files that change while read all work.
#pragma once

#include <cstddef>
#include <optional>

#include "file_id.h"
#include "frame.h"

namespace frame {

// What reading a frame whole came to.
enum class Got { frame, unreadable, too_long, no_memory };

// An input file, open for reading until destroyed.
class Input {
 public:
  // Nothing when `path` cannot be opened, with errno set.
  static std::optional<Input> open(const char* path);
  Input(Input&& o) noexcept;
  Input& operator=(Input&&) = delete;
  ~Input();

  int fd() const { return fd_; }
  FileId id() const { return id_; }
  // A regular file; others (pipes, FIFOs, devices) can be read only once.
  bool regular() const { return regular_; }
  // The size the file system reports: a hint for buffers, nothing more.
  std::size_t size_hint() const { return size_; }
  // A regular file of more values than a frame may hold, by its size: it
  // can be refused at once, before anything is read. Others (pipes, /proc)
  // are counted as they are read.
  bool over_length() const;
  // Back to the start, to be read again.
  bool rewind();

  // The rest of the input, whole, as host values into `f`, never ending the
  // program: for a reader that must outlive any file (the viewer).
  Got load_into(Frame& f);
  // The same as host values, or as the file's words. Nothing on a read
  // error; fails the program when memory is short or the frame too long.
  std::optional<Frame> load();
  std::optional<Words> load_words();

 private:
  explicit Input(int fd);
  template <class T>
  Got read(Values<T>& f);
  template <class T>
  std::optional<Values<T>> load_as();
  int fd_;
  FileId id_;
  bool regular_ = false;
  std::size_t size_ = 0;
};

// Loads the whole frame file at `path`, in host order. Nothing when it
// cannot be opened or read; the caller prints its own message.
std::optional<Frame> read_frame(const char* path);

}  // namespace frame

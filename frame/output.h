// Output files. A result takes its place whole or not at all: it is written
// into an unnamed file beside the file the path names (through symbolic
// links, which stay), which is named and renamed over that file only when
// complete, with its owner and mode. What cannot be replaced so (a device,
// a FIFO, a file of several names, a file we may write but not replace) is
// written in place, as cp would, and left empty if the write fails.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "read.h"

namespace frame {

class Output {
 public:
  // A replacement for the file `path` names; nothing when that file cannot
  // be replaced whole while keeping its owner, or no file can be made beside
  // it. Nothing is visible until commit().
  static std::optional<Output> replacement(const char* path);
  // An output for `path`: a replacement where one can be had, otherwise the
  // file opened in place. Nothing when neither can be opened, or when the
  // file is one of `inputs` and cannot be replaced: no result is worth an
  // input.
  static std::optional<Output> open(const char* path, std::span<const FileId> inputs = {});

  Output(Output&& o) noexcept;
  Output& operator=(Output&&) = delete;
  // An output never committed is undone.
  ~Output();

  // Appends bytes; false on an error, which commit() then reports.
  bool write(const void* p, std::size_t n);
  // Writes bytes at an offset, from any thread; the same.
  bool write_at(const void* p, std::size_t n, std::size_t offset);
  // Empties a replacement, to be written again from its start.
  bool restart();
  // Puts the result in place. False when any write or this step failed:
  // what was there is then left whole, or empty when written in place.
  bool commit();

 private:
  Output() = default;
  int fd_ = -1;
  int dir_ = -1;           // the replaced file's directory
  std::string base_;       // its name there; empty when written in place
  bool named_ = false;     // the replacement has a name of its own already
  std::atomic<bool> failed_ = false;
};

// Writes all `n` bytes to `fd`, retrying short writes; false on an error.
bool write_all(int fd, const void* p, std::size_t n);

// Puts `bytes` in place as the whole file at `path`, as every output takes
// its place. False when it cannot, with nothing printed and nothing left
// behind; the program goes on.
bool save_file(const char* path, std::string_view bytes);

}  // namespace frame

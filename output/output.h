// Output files. A result takes its place whole or not at all: it is written
// into a new file beside the one the path names, which is renamed over it
// only when complete, carrying its owner, mode and attributes. What cannot
// be replaced so is written in place, as cp would, and left empty if the
// write fails; a path naming one of our descriptors is written through it.
// Which condition leads to which way is listed once, in private/way.cc.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "file_id.h"
#include "ways.h"

namespace frame {

struct Facts;
struct Made;

class Output {
 public:
  using Way = frame::Way;  // ways.h

  // Examines `path` once and makes ready the way it will be written.
  // Nothing is visible yet. Made before any input is opened, so that no
  // input takes the number of a descriptor the path names.
  explicit Output(const char* path);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  // An output never put in place is undone.
  ~Output();

  const char* path() const { return path_.c_str(); }
  // Standard output goes to this output's file, by whatever name or
  // descriptor: messages must keep out of its way.
  bool reaches_stdout() const { return stdout_; }
  // The result goes into a replacement that is open already: it may be
  // written while the inputs are read, at any offset. Otherwise open()
  // makes the output once every input has been read.
  bool replaces() const { return way_ == Way::replace; }
  Way way() const { return way_; }

  // Ready to be written. False when the path cannot be written, or names
  // one of `inputs` and would not be replaced: no result is worth an input.
  bool open(std::span<const FileId> inputs);
  // Appends bytes; false on an error, which commit() then reports.
  bool write(const void* p, std::size_t n);
  // Writes bytes at an offset, from any thread, into a replacement.
  bool write_at(const void* p, std::size_t n, std::size_t offset);
  // Sets aside room for the first `bytes` of a replacement in one step,
  // rather than block by block as writes come, its size unchanged. Room
  // not to be had is no failure here: the writes then tell.
  void reserve(std::size_t bytes);
  // Empties a replacement, to be written again from its start.
  bool restart();
  // Puts the result in place. False when any write or this step failed:
  // what was there is then left whole, or empty when written in place.
  bool commit();

 private:
  Facts examine(int& file, struct stat& st);
  bool locate(const std::string& where, Facts& f);
  Made make_replacement(const struct stat* old, int file);
  Made named_replacement(unsigned mode);
  bool link_unnamed();
  void abandon();
  std::string path_;
  Way way_ = Way::refuse;
  int names_ = -1;         // the descriptor the path names, if any
  int fd_ = -1;            // what is written; a descriptor way's is not ours
  int spare_ = -1;         // the same open file, for its lock or its clean-up
  int dir_ = -1;           // a replacement's directory
  std::string base_;       // the replaced name there
  std::string temp_;       // the replacement's own name there, once it has one
  int mode_ = -1;          // the replaced file's mode, given again once written
  bool pending_ = false;   // something of ours to undo (pending.h)
  bool stdout_ = false;    // standard output goes to the file
  std::atomic<bool> failed_ = false;
};

// From now on a signal that ends the program first undoes what an output
// not yet in place would leave, and ends it even as the init of a PID
// namespace, whose signals' default actions do nothing.
void undo_outputs_on_signals();

// Puts `bytes` in place as the whole file at `path`, as every output takes
// its place. False when it cannot, with nothing printed and nothing left
// behind; the program goes on.
bool save_file(const char* path, std::string_view bytes);

}  // namespace frame

// Reading a frame file for the viewer, which must outlive any file: what
// cannot be read is a reason, never the program's end.
#pragma once

#include <new>
#include <string>
#include <vector>

enum class Load { frame, gone, unreadable, too_long, no_memory };

struct Loaded {
  Load got = Load::unreadable;
  std::vector<float> values;  // in host order
  bool regular = false;       // a regular file, which can be read again
};

// The frame at `path`. With `again`, only a regular file is opened: a FIFO
// or a device named there now would stop the plot.
Loaded load_path(const std::string& path, bool again);

// Why the title says a file could not be read again: "file gone", ...
const char* reason(Load g);

// While one lives, memory that cannot be had throws std::bad_alloc rather
// than ending the program.
class Throwing {
 public:
  Throwing() : old_(std::set_new_handler(nullptr)) {}
  Throwing(const Throwing&) = delete;
  ~Throwing() { std::set_new_handler(old_); }

 private:
  std::new_handler old_;
};

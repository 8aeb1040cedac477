// Which way an output takes, decided from what was found at its path and,
// for a replacement, from what making it met: no system call is made here.
// The conditions, and the way each leads to, are listed once, in way.cc.
#pragma once

#include <sys/types.h>

#include <string>

#include "temporary.h"
#include "ways.h"

namespace frame {

// What is found at an output's path before anything is made there.
struct Facts {
  uid_t user = 0;  // our effective user

  // A path that names one of our descriptors (descriptors.h):
  bool descriptor = false;
  bool for_writing = false;  // it is open for writing

  // Any other, as the kernel resolves it for this process:
  int open_err = 0;       // what resolving it met: 0, a file is there; ENOENT, nothing is
  bool dangling = false;  // nothing is there, and its last step is a link
  mode_t type = 0;        // the file's type (S_IFMT of its mode); 0, it cannot be read
  nlink_t links = 0;      // its names
  uid_t owner = 0;

  // Where the file lies, or would: a directory open to us and a name there.
  int locate_err = 0;        // what finding that met
  bool located = false;      // the path gives such a name
  std::string name;          // that name
  bool same = false;         // that name is the file the kernel found
  bool writable = false;     // we may write it (the effective ids, as cp)
  bool mount_point = false;  // it is the root of a mount
};

// The way for an output, before anything is made for it.
Way decide(const Facts& f);

// What making a replacement met: the step that failed, if any, its errno,
// and what taking the new file's lock came to.
struct Made {
  enum class Step {
    none,
    unnamed,  // making the unnamed file, on a file system that has them
    lock,     // locking the unnamed file
    named,    // making and locking a named one (new_temporary())
    carry,    // a spare descriptor, the owner, group, mode or attributes
  };
  Step failed = Step::none;
  int err = 0;
  Lock lock = Lock::held;
};

// The way left once a replacement was to be made.
Way after(const Made& m);

}  // namespace frame

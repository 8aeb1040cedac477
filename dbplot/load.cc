/*
 * Reads a frame file into a Loaded and turns each way of failing into a Load reason rather than an
 * exit. A missing path becomes gone, any other failure to open becomes unreadable, and
 * frame::Input's own results map onto too_long and no_memory. reason gives the title's words for
 * each.
 */
#include "load.h"

#include <sys/stat.h>

#include <cerrno>

#include "input.h"

Loaded load_path(const std::string& path, bool again) {
  Loaded l;
  auto gone = [] { return errno == ENOENT || errno == ENOTDIR ? Load::gone : Load::unreadable; };
  // Asked of the name first: a FIFO opened here would stop the plot.
  if (struct stat st; again && stat(path.c_str(), &st) != 0) {
    l.got = gone();
    return l;
  } else if (again && !S_ISREG(st.st_mode)) {
    return l;
  }
  auto in = frame::Input::open(path.c_str());
  if (!in) {
    l.got = gone();
    return l;
  }
  // The name may have changed between stat and open, so the opened file is checked too.
  if (again && !in->regular()) return l;
  l.regular = in->regular();
  frame::Frame f;
  switch (in->load_into(f)) {
    case frame::Got::frame:
      try {
        Throwing t;
        l.values.assign(f.values().begin(), f.values().end());
        l.got = Load::frame;
      } catch (const std::bad_alloc&) {
        l.got = Load::no_memory;
      }
      break;
    case frame::Got::too_long:
      l.got = Load::too_long;
      break;
    case frame::Got::no_memory:
      l.got = Load::no_memory;
      break;
    // unreadable is Loaded's default, so nothing is set.
    case frame::Got::unreadable:
      break;
  }
  return l;
}

const char* reason(Load g) {
  switch (g) {
    case Load::gone:
      return "file gone";
    case Load::too_long:
      return "file too long";
    case Load::no_memory:
      return "file too large for memory";
    default:
      return "file unreadable";
  }
}

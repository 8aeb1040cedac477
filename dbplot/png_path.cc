#include "png_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "path.h"

namespace {

// Whether a directory lies in the system's trees of devices and processes,
// where a name stands for something other than a file of ours.
bool special(const std::string& dir) {
  char* real = realpath(dir.c_str(), nullptr);
  if (!real) return true;
  std::string r = real;
  std::free(real);
  for (std::string top : {"/dev", "/proc", "/sys"})
    if (r == top || r.starts_with(top + "/")) return true;
  return false;
}

}  // namespace

PngPath png_path(const std::string& frame_path) {
  auto [dir, name] = frame::dir_name(frame_path);
  struct stat st;
  if (stat(frame_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(dir.c_str(), W_OK | X_OK) == 0 &&
      !special(dir))
    return {frame_path + ".png", true};
  return {name + ".png", !special(".")};
}

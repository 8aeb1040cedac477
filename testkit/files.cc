/*
 * Reads and writes whole files as raw bytes, and tests whether a name exists with lstat so that a
 * symbolic link is not followed.
 */
#include "files.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace testkit {

// A file that cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace testkit

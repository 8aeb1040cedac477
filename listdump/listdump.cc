// listdump: the DC value and the first slot of the lower bins of a frame,
// as a list named after the path. With M half the value count, elements
// 0, 2, 4, ... below M are listed; only a last element at M - 2 closes the
// brace, so odd M and M = 2 end on ", \n".
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <string>

#include "frame.h"

using namespace frame;

namespace {

std::string out;

void flush() {
  if (!write_all(1, out.data(), out.size())) stdout_failed();
  out.clear();
}

// "%f" of the value widened to double: the same digits as printf, at a
// fraction of its cost over millions of lines.
void put(float v, const char* tail) {
  char s[64];  // the widest float, -FLT_MAX, takes 47
  out.append(s, std::to_chars(s, s + sizeof s, double(v), std::chars_format::fixed, 6).ptr);
  out += tail;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2)
    fail("useage: %s filein.fft<mat>\n        Converts .mat to .fft, and .fft to .mat\n",
         argc > 0 ? argv[0] : "listdump");
  const char* path = argv[1];
  int file_in = open(path, O_RDONLY | O_CLOEXEC);
  if (file_in < 0) fail("Can't open input (or output) file!!\n");

  // Opened first, examined second: a missing .m path still fails.
  const char* dot = std::strchr(path, '.');
  if (dot && dot[1] == 'm') return 0;
  std::string name(path, dot ? dot : path + std::strlen(path));

  // One pass: the count and the values come from the same read, so a pipe
  // lists like a file and a file that shrinks cannot leave values unread.
  auto data = read_frame_fd(file_in);
  if (!data) fail("Can't open input (or output) file!!\n");
  close(file_in);

  const std::size_t m = std::size_t(data->size()) / 2;
  out.reserve((1 << 20) + name.size() + 64);
  for (std::size_t i = 0; i < m; i += 2) {
    if (i == 0) {
      out += name;
      out += " = {";
      put((*data)[i], ", \n");
    } else if (i + 2 == m) {
      put((*data)[i], "}\n ");
    } else {
      put((*data)[i], ", \n");
    }
    if (out.size() >= 1 << 20) flush();
  }
  flush();
  return 0;
}

#include <fcntl.h>
#include <unistd.h>

#include "fail.h"
#include "io.h"
#include "listdump.h"
#include "read.h"
#include "usage.h"

using namespace frame;

int main(int argc, char** argv) {
  usage(argc, argv, argc == 2, "listdump",
        "Prints a frame as a list named after its path; a path whose first '.' is followed by m prints nothing.",
        "useage: %s filein.fft<mat>\n        Converts .mat to .fft, and .fft to .mat\n",
        argc > 0 ? argv[0] : "listdump");
  const char* path = argv[1];
  int file_in = open(path, O_RDONLY | O_CLOEXEC);
  if (file_in < 0) fail("Can't open input (or output) file!!\n");

  // Opened first, examined second: a missing .m path still fails.
  auto name = listdump::name(path);
  if (!name) return 0;

  // One pass: the count and the values come from the same read, so a pipe
  // lists like a file and a file that shrinks cannot leave values unread.
  auto data = read_frame_fd(file_in);
  if (!data) fail("Can't open input (or output) file!!\n");
  close(file_in);

  listdump::list(*name, data->values(), [](std::string_view text) {
    if (!write_all(1, text.data(), text.size())) stdout_failed();
  });
  return 0;
}

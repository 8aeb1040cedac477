#include "fail.h"
#include "input.h"
#include "io.h"
#include "listdump.h"
#include "start.h"
#include "usage.h"

using namespace frame;

int main(int argc, char** argv) {
  start();
  usage(argc, argv, argc == 2, "listdump",
        "Prints a frame as a list named after its path; a path whose first '.' is followed by m prints nothing.",
        "useage: %s filein.fft<mat>\n        Converts .mat to .fft, and .fft to .mat\n",
        argc > 0 ? argv[0] : "listdump");
  const char* path = argv[1];
  auto file_in = Input::open(path);
  if (!file_in) fail("Can't open input (or output) file!!\n");

  // Opened first, examined second: a missing .m path still fails.
  auto name = listdump::name(path);
  if (!name) return 0;

  // One pass: the count and the values come from the same read, so a pipe
  // lists like a file and a file that shrinks cannot leave values unread.
  auto data = file_in->load();
  if (!data) fail("Can't open input (or output) file!!\n");
  file_in.reset();

  listdump::list(*name, data->values(), [](std::string_view text) {
    if (!write_all(1, text.data(), text.size())) stdout_failed();
  });
  return 0;
}

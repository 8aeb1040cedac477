#include "fail.h"
#include "input.h"
#include "io.h"
#include "listdump.h"
#include "start.h"
#include "table.h"
#include "usage.h"

using namespace frame;

namespace {

const char* const usage_text = "useage: %s filein.fft<mat>\n        Converts .mat to .fft, and .fft to .mat\n";

void put(std::string_view text) {
  if (!write_all(1, text.data(), text.size())) stdout_failed();
}

// listdump -t [-r RATE] filein.fft: the table of every bin. The path is
// taken as it stands: the list's rule on names does not hold here.
int table(int argc, char** argv) {
  std::string_view r = argc > 3 ? argv[2] : "";
  std::string_view rate_word = argc == 5 && r == "-r" ? argv[3] : argc == 4 && r.starts_with("-r") ? r.substr(2) : "";
  if (argc > 3 && rate_word.empty()) fail(usage_text, argv[0]);
  auto rate = listdump::rate(rate_word);
  if (argc > 3 && !rate) fail("Bad rate %s: a positive number of Hz\n", std::string(rate_word).c_str());
  auto data = read_frame(argv[argc - 1]);
  if (!data) fail("Can't open input (or output) file!!\n");
  listdump::table(data->values(), rate.value_or(0), put);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  start();
  if (argc >= 3 && argc <= 5 && std::string_view(argv[1]) == "-t") return table(argc, argv);
  usage(argc, argv, argc == 2, "listdump",
        "Prints a frame as a list named after its path; a path whose first '.' is followed by m prints nothing.\n"
        "listdump -t [-r RATE] filein.fft prints a table of every bin instead: its number, its frequency in Hz\n"
        "with the sample rate RATE, and its level in dB, 10 log10 of its power (-inf for 0).",
        usage_text, argc > 0 ? argv[0] : "listdump");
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

  listdump::list(*name, data->values(), put);
  return 0;
}

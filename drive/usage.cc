/*
 * Handles the shared command-line checks, ending the program unless the arguments fit and are no
 * option.
 */
#include "usage.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fail.h"

namespace frame {

void usage(int argc, char** argv, bool fits, const char* name, const char* about, const char* fmt, ...) {
  std::string_view option = argc == 2 ? argv[1] : "";
  if (option == "--version") {
    std::printf("%s %s\n", name, VERSION);
    flush_stdout();
    std::exit(0);
  }
  bool help = option == "--help";
  if (fits && !help) return;
  va_list ap;
  va_start(ap, fmt);
  std::vprintf(fmt, ap);
  va_end(ap);
  // Without --help, this is a command line that does not fit, so it gets the usage text and status
  // 1; --help adds `about`, flushed before status 0.
  if (!help) std::exit(1);
  std::printf("%s\n", about);
  flush_stdout();
  std::exit(0);
}

}  // namespace frame

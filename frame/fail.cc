#include "fail.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace frame {

void fail(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vprintf(fmt, ap);
  va_end(ap);
  // exit() runs the clean-up of an unfinished output (output.cc).
  std::exit(1);
}

void out_of_memory() { fail("Out Of Memory!!\n"); }

void too_long() { fail("File Too Long!! (more than %d values)\n", INT_MAX); }

void stdout_failed() {
  std::fputs("Can't write standard output\n", stderr);
  std::exit(1);
}

void flush_stdout() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) stdout_failed();
}

}  // namespace frame

#include "fail.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace frame {

namespace {

std::FILE* messages = stdout;

}  // namespace

void fail(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(messages, fmt, ap);
  va_end(ap);
  // exit() runs the clean-up of an unfinished output.
  std::exit(1);
}

void out_of_memory() { fail("Out Of Memory!!\n"); }

void too_long() { fail("File Too Long!! (more than %d values)\n", INT_MAX); }

void messages_to_stderr() { messages = stderr; }

void say(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(messages, fmt, ap);
  va_end(ap);
  if (std::fflush(messages) != 0 || std::ferror(messages)) stdout_failed();
}

void stdout_failed() {
  std::fputs("Can't write standard output\n", stderr);
  std::exit(1);
}

void flush_stdout() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) stdout_failed();
}

}  // namespace frame

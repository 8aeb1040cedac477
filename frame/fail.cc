#include "fail.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace frame {

namespace {

std::FILE* messages = stdout;

// Before main, in every program: a descriptor of 0 to 2 that was closed is
// opened read-only on /dev/null (the lowest free number is its own), so that
// no file the program opens takes its number and writing to it still fails.
// Memory that cannot be had is a failure with its message, never an
// uncaught exception.
__attribute__((constructor)) void start() {
  for (int fd = 0; fd <= 2; fd++)
    if (fcntl(fd, F_GETFD) < 0) open("/dev/null", O_RDONLY);
  std::set_new_handler(out_of_memory);
}

}  // namespace

const char* const problems = "File Problems!!\n";
const char* const not_same = "Files Not Same Length!!\n";

void fail(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(messages, fmt, ap);
  va_end(ap);
  // exit() runs the clean-up of an unfinished output (pending.h).
  std::exit(1);
}

void out_of_memory() { fail("Out Of Memory!!\n"); }

void too_long() { fail("File Too Long!! (more than %d values)\n", INT_MAX); }

void cant_open_output(const char* path) { fail("Can't open output file %s\n", path); }

void cant_write_output(const char* path) { fail("Can't write output file %s\n", path); }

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

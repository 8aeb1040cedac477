#include "fail.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace frame {

namespace {

std::FILE* messages = stdout;

// Both cores can fail at once (each short of memory): the first to fail
// speaks and ends the run; the other waits for that end, since a second
// message would be one too many and a second exit() races the first.
void end_first() {
  static std::atomic_flag ending;
  if (ending.test_and_set())
    for (;;) pause();
}

}  // namespace

void fail(const char* fmt, ...) {
  end_first();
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
  end_first();
  std::fputs("Can't write standard output\n", stderr);
  std::exit(1);
}

void flush_stdout() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) stdout_failed();
}

}  // namespace frame

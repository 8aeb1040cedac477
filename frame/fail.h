// Failing with a message. Every message of the suite goes to standard
// output, unless standard output carries the output frame: then to
// standard error. A failed program ends with status 1. What each tool
// says is its drivers' (messages.h); here is how it is said, and what any
// frame can meet: no memory for it, or more values than it may hold.
#pragma once

namespace frame {

[[noreturn]] void fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

[[noreturn]] void out_of_memory();
[[noreturn]] void too_long();

// From now on messages go to standard error: standard output is the output.
void messages_to_stderr();
// Prints a line beside the messages (average's count), failing as below
// when it cannot be written.
void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Standard output that cannot be written is a failure too. Its message goes
// to standard error, since standard output is what failed.
[[noreturn]] void stdout_failed();
// Flushes standard output, failing as above when it cannot be written.
void flush_stdout();

}  // namespace frame

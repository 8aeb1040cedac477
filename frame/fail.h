// Failing with a message. Every message of the suite goes to standard
// output; the program then ends with status 1.
#pragma once

namespace frame {

[[noreturn]] void fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The messages every program shares.
[[noreturn]] void out_of_memory();
[[noreturn]] void too_long();

// Standard output that cannot be written is a failure too. Its message goes
// to standard error, since standard output is what failed.
[[noreturn]] void stdout_failed();
// Flushes standard output, failing as above when it cannot be written.
void flush_stdout();

}  // namespace frame

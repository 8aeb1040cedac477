// The command line every program shares: its usage text, and --help and
// --version, which are options only as the sole argument (elsewhere they
// are paths).
#pragma once

namespace frame {

// Returns when the command line `fits` and is no option. Otherwise ends
// the program: --help prints the usage text and `about`, --version prints
// "NAME VERSION", both with status 0; a command line that does not fit
// prints the usage text with status 1. The usage text is a printf format
// and its arguments.
void usage(int argc, char** argv, bool fits, const char* name, const char* about, const char* fmt, ...)
    __attribute__((format(printf, 6, 7)));

}  // namespace frame

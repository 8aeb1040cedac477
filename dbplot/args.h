// The command line: dbplot [-a] [-r RATE] file, --help, --version.
#pragma once

#include <string>

struct Args {
  enum What { plot, help, version, usage } what = usage;
  bool absolute = false;
  double rate = 0;  // Hz, or 0 for none
  const char* path = nullptr;
};

// One word is the path, or --help or --version. Two words are a flag word
// and the path, absolute when the flag word's second character is `a`, as
// the viewer always took them. Three or more are options, each `-a` or
// `-r RATE` (a positive number, in the same word or the next), and then
// the path, alone after them or after `--`. Anything else is a usage error.
Args parse_args(int argc, char** argv);

// The usage text, for `name` as the program was called; with `keys`, the
// options and the key table follow it, as --help prints them.
std::string usage(const char* name, bool keys);

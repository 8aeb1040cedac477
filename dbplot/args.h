// The command line: dbplot [options] FILE..., --help, --version.
#pragma once

#include <string>
#include <vector>

#include "scale.h"

struct Args {
  enum What { plot, help, version, usage } what = usage;
  std::string error;  // what was wrong, for a usage error
  Mode mode = Mode::normalised;
  double rate = 0;  // Hz, or 0 for none
  std::vector<const char*> paths;
  const char* out = nullptr;  // -o: a picture drawn without a display
  bool log = false;           // -l
  double depth = 60;          // -d
  double top = 0;             // -t
  bool ranged = false;        // -x FROM:TO, in Hz with a rate, else bins
  double from = 0, to = 0;
  bool peak = false;          // -p
  bool marked = false;        // -m AT
  double mark_at = 0;
  int width = 0, height = 0;  // -g WxH, or 0 for the frame's own
  // Two words `-r X`: X was taken as the path, as the flag word's rule
  // says, though it reads as a rate; if no file is there the path is
  // missing.
  bool rate_word = false;
};

// One word is the path, or --help or --version. Two words are a flag word
// and the path, absolute when the flag word's second character is `a`, as
// the viewer always took them, and full scale for the flag word `-f`.
// Three or more are options, then one to eight paths, alone after them or
// after `--`. Anything else is a usage error that says what was wrong.
Args parse_args(int argc, char** argv);

// The usage text, for `name` as the program was called; with `keys`, the
// options and the key table follow it, as --help prints them.
std::string usage(const char* name, bool keys);

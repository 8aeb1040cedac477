#include "args.h"

#include <getopt.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "keys.h"

namespace {

bool rate_of(const char* s, double* rate) {
  char* end;
  *rate = std::strtod(s, &end);
  return end != s && *end == '\0' && std::isfinite(*rate) && *rate > 0;
}

}  // namespace

Args parse_args(int argc, char** argv) {
  Args a;
  if (argc == 2) {
    a.what = !std::strcmp(argv[1], "--help") ? Args::help : !std::strcmp(argv[1], "--version") ? Args::version
                                                                                              : Args::plot;
    a.path = argv[1];
    return a;
  }
  if (argc == 3) {
    // Only the flag word's second character counts; an empty word has none.
    a.absolute = argv[1][0] != '\0' && argv[1][1] == 'a';
    a.path = argv[2];
    a.what = Args::plot;
    return a;
  }
  if (argc < 3) return a;
  opterr = 0;
  optind = 1;
  for (int c; (c = getopt(argc, argv, "+ar:")) != -1;) {
    if (c == 'a') a.absolute = true;
    else if (c != 'r' || !rate_of(optarg, &a.rate)) return a;
  }
  if (optind != argc - 1) return a;
  a.path = argv[optind];
  a.what = Args::plot;
  return a;
}

std::string usage(const char* name, bool keys) {
  std::string s = std::string("useage: ") + name + " <-a> filein.fft\n"
                  "        Displays Mag. Spectrum in GL/XWindow\n"
                  "        -a causes absolute (non-normalized) display\n";
  if (!keys) return s;
  s += "        -r RATE gives the sample rate in Hz, for the axis and the readout\n"
       "        (dbplot [-a] [-r RATE] file; two words are a flag word and the file)\n"
       "\n";
  for (const char* line : key_table()) s += std::string("  ") + line + "\n";
  return s;
}

/*
 * Turns dbplot's command-line words into an Args value and builds its usage text. parse_args()
 * decides by word count: one or two words follow fixed rules, while three or more go through
 * getopt. Each option value then passes a small checker that accepts a whole word or nothing. Any
 * rejected word ends parsing at once through wrong(), which leaves what at usage and carries the
 * message.
 */
#include "args.h"

#include <getopt.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "keys.h"
#include "plot.h"

namespace {

// The whole word as a finite number.
bool number_of(const char* s, double* v) {
  char* end;
  *v = std::strtod(s, &end);
  // strtod accepts a prefix, so end must have moved (rejecting "" and "x") and must have stopped
  // at the terminator (rejecting "48k"). It also reads "inf" and "nan", which isfinite then turns
  // away. *v is written even when false is returned.
  return end != s && *end == '\0' && std::isfinite(*v);
}

// A rate must be finite and above zero: "0" and "-8000" fail, while "8e3" gives 8000.
bool rate_of(const char* s, double* rate) { return number_of(s, rate) && *rate > 0; }

// The word is split at the first colon, and both sides must be whole numbers with 0 <= FROM < TO.
// So "100:2e3" gives 100 and 2000, while "100" (no colon) and "200:100" fail.
bool range_of(const char* s, double* from, double* to) {
  const char* colon = std::strchr(s, ':');
  if (!colon) return false;
  std::string a(s, colon);
  return number_of(a.c_str(), from) && number_of(colon + 1, to) && *from >= 0 && *from < *to;
}

// Both parts are decimal: the first must stop exactly at an 'x' and the second at the end, each
// within 100 to 16384. "800x300" gives 800 and 300; "800" fails because no 'x' follows, and
// "50x50" fails by range. w and h change only on success.
bool size_of(const char* s, int* w, int* h) {
  char* end;
  long a = std::strtol(s, &end, 10);
  if (end == s || *end != 'x') return false;
  const char* rest = end + 1;
  long b = std::strtol(rest, &end, 10);
  if (end == rest || *end != '\0' || a < 100 || b < 100 || a > 16384 || b > 16384) return false;
  *w = int(a), *h = int(b);
  return true;
}

// Every field but error keeps its default, so what stays at usage.
Args wrong(std::string why) {
  Args a;
  a.error = std::move(why);
  return a;
}

std::string quoted(const char* s) { return std::string("'") + s + "'"; }

}  // namespace

Args parse_args(int argc, char** argv) {
  Args a;
  // A single word is the path unless it is exactly --help or --version, even a word starting with
  // '-'. paths is filled in every case, so help and version carry the word too.
  if (argc == 2) {
    a.what = !std::strcmp(argv[1], "--help") ? Args::help : !std::strcmp(argv[1], "--version") ? Args::version
                                                                                              : Args::plot;
    a.paths = {argv[1]};
    return a;
  }
  if (argc == 3) {
    // Only the flag word's second character counts; an empty word has none.
    // `-f` alone is full scale.
    if (!std::strcmp(argv[1], "-f")) a.mode = Mode::full_scale;
    else if (argv[1][0] != '\0' && argv[1][1] == 'a') a.mode = Mode::absolute;
    double rate;
    // The rate is only tried, never stored: a.rate stays 0 and argv[2] is the path whatever it
    // reads as. So "-r 48000" sets rate_word, while "-r f.fft" does not.
    a.rate_word = !std::strcmp(argv[1], "-r") && rate_of(argv[2], &rate);
    a.paths = {argv[2]};
    a.what = Args::plot;
    return a;
  }
  // Only argc 0 or 1 reach here, meaning no words at all; the empty error marks a bare usage
  // request.
  if (argc < 3) return wrong("");
  // With opterr at zero, getopt prints nothing itself, and every complaint goes through wrong().
  opterr = 0;
  optind = 0;  // GNU's getopt starts afresh, even after a word it left half read
  bool absolute = false, full = false;
  // The leading '+' stops scanning at the first word that is not an option, so the paths end the
  // options. The ':' after it makes a missing value return ':' rather than '?'. A letter followed
  // by ':' takes its value joined ("-r44100") or from the next word, even one starting with '-',
  // as "-x -a" shows.
  for (int c; (c = getopt(argc, argv, "+:afr:o:ld:t:x:pm:g:")) != -1;) {
    switch (c) {
      case 'a':
        absolute = true;
        break;
      case 'f':
        full = true;
        break;
      case 'r':
        if (!rate_of(optarg, &a.rate)) return wrong("-r wants a sample rate in Hz, got " + quoted(optarg));
        break;
      case 'o':
        if (!*optarg) return wrong("-o wants the path of a PNG file");
        a.out = optarg;
        break;
      case 'l':
        a.log = true;
        break;
      case 'd':
        // The depth must be a multiple of 20 from 20 to 140: fmod(50, 20) is 10, so 50 fails, and
        // 160 fails by range.
        if (!number_of(optarg, &a.depth) || a.depth < 20 || a.depth > 140 || std::fmod(a.depth, 20) != 0)
          return wrong("-d wants 20, 40, 60, 80, 100, 120 or 140 dB, got " + quoted(optarg));
        break;
      case 't':
        if (!number_of(optarg, &a.top) || std::abs(a.top) > 1000)
          return wrong("-t wants the level at the top in dB, -1000 to 1000, got " + quoted(optarg));
        break;
      case 'x':
        if (!range_of(optarg, &a.from, &a.to))
          return wrong("-x wants a range FROM:TO in Hz (with -r) or in bins, got " + quoted(optarg));
        // ranged, like marked below, tells a given value from the default of 0, which is itself an
        // accepted FROM or mark.
        a.ranged = true;
        break;
      case 'p':
        a.peak = true;
        break;
      case 'm':
        if (!number_of(optarg, &a.mark_at) || a.mark_at < 0)
          return wrong("-m wants a place in Hz (with -r) or a bin, got " + quoted(optarg));
        a.marked = true;
        break;
      case 'g':
        if (!size_of(optarg, &a.width, &a.height))
          return wrong("-g wants a size WIDTHxHEIGHT in pixels, 100 to 16384 each, got " + quoted(optarg));
        break;
      // A value-taking option was the last word, as in "-a -l -o", and optopt holds its letter.
      // Had a path come before it, scanning would have stopped there instead.
      case ':':
        switch (optopt) {
          case 'r':
            return wrong("-r wants a sample rate in Hz");
          case 'o':
            return wrong("-o wants the path of a PNG file");
          default:
            return wrong(std::string("-") + char(optopt) + " wants a value");
        }
      // A letter missing from the option string arrives as '?' with optopt holding it. Where
      // optopt is zero, the word getopt last read, argv[optind - 1], is quoted whole.
      default:
        return wrong(std::string("unknown option -") + (optopt ? std::string(1, char(optopt)) : argv[optind - 1]));
    }
  }
  if (absolute && full) return wrong("-a and -f cannot be given together");
  a.mode = full ? Mode::full_scale : absolute ? Mode::absolute : Mode::normalised;
  // When getopt stopped on "--", that word lies just before optind, and the words after it are
  // paths even if they start with '-', as in "-a -- -f.fft".
  bool dashes = optind > 1 && !std::strcmp(argv[optind - 1], "--");
  for (int i = optind; i < argc; i++) {
    // Without "--", a later word starting with '-' means an option came after a path, since
    // scanning stopped at the first path. A lone "-" has no second character and stays a path.
    if (!dashes && argv[i][0] == '-' && argv[i][1] != '\0')
      return wrong("options come before the paths, got " + quoted(argv[i]));
    a.paths.push_back(argv[i]);
  }
  if (a.paths.empty()) return wrong("a path is wanted after the options");
  // One path at least and max_traces at most: the tests have nine paths fail with "at most 8
  // frames, got 9".
  if (a.paths.size() > std::size_t(max_traces))
    return wrong("at most " + std::to_string(max_traces) + " frames, got " + std::to_string(a.paths.size()));
  a.what = Args::plot;
  return a;
}

// The first three lines are the same either way, so --help's text begins with the plain usage.
// With keys, the options follow, then each key_table() line indented by two spaces.
std::string usage(const char* name, bool keys) {
  std::string s = std::string("useage: ") + name + " <-a> filein.fft\n"
                  "        Displays Mag. Spectrum in GL/XWindow\n"
                  "        -a causes absolute (non-normalized) display\n";
  if (!keys) return s;
  s += "        dbplot [options] file...  (up to 8 frames together; two words are a\n"
       "        flag word and the file, or -f and the file)\n"
       "        -f           full-scale levels, dBFS: a bin of magnitude 1 is 0 dBFS\n"
       "        -r RATE      the sample rate in Hz, for the axis and the readout\n"
       "        -o OUT.png   draw the plot with its caption into OUT.png, no display\n"
       "        -l           logarithmic frequency axis\n"
       "        -d DB        dB shown below the top: 20, 40, ... 140 (60)\n"
       "        -t DB        the level at the top line (0)\n"
       "        -x FROM:TO   the range shown, in Hz with -r, else in bins\n"
       "        -p           mark the strongest point shown\n"
       "        -m AT        a marker on the point nearest AT (Hz with -r, else bin)\n"
       "        -g WxH       the window's or the picture's size in pixels\n"
       "\n";
  for (const char* line : key_table()) s += std::string("  ") + line + "\n";
  return s;
}

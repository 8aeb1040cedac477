/*
 * Checks parse_args() and usage() through an argv built as a program would receive it. A table of
 * word lists covers the one-, two- and many-word rules, with the mode, rate, paths and exact
 * message each should give. A second test sets every view option at once and then feeds each a bad
 * value. A third pins the plain usage text and looks for each option and key line in the help.
 */
#include "args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The words stay: the result points into them.
Args parse(std::vector<std::string>& words) {
  // The program name goes first, so the words sit at argv[1] onward. The caller's vector is
  // changed, which is why callers pass copies.
  words.insert(words.begin(), "dbplot");
  std::vector<char*> argv;
  // argv points into each string's own buffer, so the vector must stay alive and unresized while
  // the returned Args is read, since its paths point there.
  for (auto& w : words) argv.push_back(w.data());
  // A null after the last word, as a real argv ends.
  argv.push_back(nullptr);
  return parse_args(int(words.size()), argv.data());
}

// Short names keep each table row on one line.
const Mode N = Mode::normalised, A = Mode::absolute, F = Mode::full_scale;

TEST(Args, Table) {
  struct {
    std::vector<std::string> words;
    Args::What what;
    Mode mode;
    double rate;
    std::vector<std::string> paths;
    // error defaults to empty, so a row that gives none expects no message; that includes the bare
    // {} row, whose usage error is empty.
    std::string error = "";
  } cases[] = {
      {{}, Args::usage, N, 0, {}},
      {{"f.fft"}, Args::plot, N, 0, {"f.fft"}},
      {{"--help"}, Args::help, N, 0, {}},
      {{"--version"}, Args::version, N, 0, {}},
      // Two words: a flag word judged by its second character, then the
      // path; -f alone is full scale.
      {{"-a", "f.fft"}, Args::plot, A, 0, {"f.fft"}},
      {{"xa", "f.fft"}, Args::plot, A, 0, {"f.fft"}},
      {{"a", "f.fft"}, Args::plot, N, 0, {"f.fft"}},
      {{"", "f.fft"}, Args::plot, N, 0, {"f.fft"}},
      {{"g.fft", "f.fft"}, Args::plot, N, 0, {"f.fft"}},
      {{"-r", "f.fft"}, Args::plot, N, 0, {"f.fft"}},
      {{"--help", "f.fft"}, Args::plot, N, 0, {"f.fft"}},
      {{"-f", "f.fft"}, Args::plot, F, 0, {"f.fft"}},
      {{"-fa", "f.fft"}, Args::plot, N, 0, {"f.fft"}},  // its second character is f
      {{"-fx", "f.fft"}, Args::plot, N, 0, {"f.fft"}},
      // Three or more: options, then the paths.
      {{"-r", "44100", "f.fft"}, Args::plot, N, 44100, {"f.fft"}},
      {{"-a", "-r", "44100", "f.fft"}, Args::plot, A, 44100, {"f.fft"}},
      {{"-r", "8e3", "-a", "f.fft"}, Args::plot, A, 8000, {"f.fft"}},
      {{"-ar", "22050", "f.fft"}, Args::plot, A, 22050, {"f.fft"}},
      {{"-r44100", "-a", "f.fft"}, Args::plot, A, 44100, {"f.fft"}},
      {{"-f", "-r", "48000", "f.fft"}, Args::plot, F, 48000, {"f.fft"}},
      {{"-a", "--", "-f.fft"}, Args::plot, A, 0, {"-f.fft"}},
      {{"-a", "a.fft", "b.fft"}, Args::plot, A, 0, {"a.fft", "b.fft"}},
      {{"--", "a.fft", "b.fft"}, Args::plot, N, 0, {"a.fft", "b.fft"}},
      {{"a", "b", "c", "d", "e", "f", "g", "h"}, Args::plot, N, 0, {"a", "b", "c", "d", "e", "f", "g", "h"}},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i"}, Args::usage, N, 0, {}, "at most 8 frames, got 9"},
      {{"-r", "0", "f.fft"}, Args::usage, N, 0, {}, "-r wants a sample rate in Hz, got '0'"},
      {{"-r", "-8000", "f.fft"}, Args::usage, N, 0, {}, "-r wants a sample rate in Hz, got '-8000'"},
      {{"-r", "inf", "f.fft"}, Args::usage, N, 0, {}, "-r wants a sample rate in Hz, got 'inf'"},
      {{"-r", "nan", "f.fft"}, Args::usage, N, 0, {}, "-r wants a sample rate in Hz, got 'nan'"},
      {{"-r", "48k", "f.fft"}, Args::usage, N, 0, {}, "-r wants a sample rate in Hz, got '48k'"},
      {{"-r", "", "f.fft"}, Args::usage, N, 0, {}, "-r wants a sample rate in Hz, got ''"},
      {{"-a", "f.fft", "-r"}, Args::usage, N, 0, {}, "options come before the paths, got '-r'"},
      {{"-x", "-a", "f.fft"}, Args::usage, N, 0, {}, "-x wants a range FROM:TO in Hz (with -r) or in bins, got '-a'"},
      {{"-y", "-a", "f.fft"}, Args::usage, N, 0, {}, "unknown option -y"},
      {{"f.fft", "-r", "44100"}, Args::usage, N, 0, {}, "options come before the paths, got '-r'"},
      {{"-a", "-r", "44100"}, Args::usage, N, 0, {}, "a path is wanted after the options"},
      {{"-a", "f.fft", "-o"}, Args::usage, N, 0, {}, "options come before the paths, got '-o'"},
      {{"-a", "-f", "f.fft"}, Args::usage, N, 0, {}, "-a and -f cannot be given together"},
      {{"-a", "f.fft", "-"}, Args::plot, A, 0, {"f.fft", "-"}},
  };
  for (auto& c : cases) {
    // Each word is quoted into one label for failure messages, so an empty word shows as ''.
    std::string words;
    for (auto& w : c.words) words += " '" + w + "'";
    // A copy, because parse() inserts the program name, and paths point into it through the checks
    // below.
    auto argv = c.words;
    Args a = parse(argv);
    EXPECT_EQ(a.what, c.what) << words;
    EXPECT_EQ(a.error, c.error) << words;
    // Only plot results are checked further. Help and version also carry their word in paths (for
    // example "--help"), while their rows list none.
    if (a.what != Args::plot) continue;
    EXPECT_EQ(a.mode, c.mode) << words;
    EXPECT_EQ(a.rate, c.rate) << words;
    // paths holds const char*, so it is turned into strings to compare text rather than pointers.
    EXPECT_EQ(std::vector<std::string>(a.paths.begin(), a.paths.end()), c.paths) << words;
  }
}

// Every view option is given at once and its value read back, then each is rejected alone with its
// message.
TEST(Args, TheViewOptions) {
  std::vector<std::string> w{"-o", "out.png", "-l", "-d", "100", "-t", "-20", "-x", "100:2e3",
                             "-p", "-m", "1000", "-g", "800x300", "f.fft"};
  Args a = parse(w);
  ASSERT_EQ(a.what, Args::plot) << a.error;
  EXPECT_EQ(std::string(a.out), "out.png");
  EXPECT_TRUE(a.log && a.ranged && a.peak && a.marked);
  EXPECT_EQ(a.depth, 100);
  EXPECT_EQ(a.top, -20);
  // "100:2e3" shows that FROM and TO go through strtod, exponents included.
  EXPECT_EQ(a.from, 100);
  EXPECT_EQ(a.to, 2000);
  EXPECT_EQ(a.mark_at, 1000);
  EXPECT_EQ(a.width, 800);
  EXPECT_EQ(a.height, 300);
  // Each bad value's exact message. The last two rows put -o or -r last with no value, so getopt
  // reports a missing value; in the table, by contrast, "-a f.fft -o" hits the path check because
  // scanning stopped at the path.
  struct {
    std::vector<std::string> words;
    std::string error;
  } bad[] = {
      {{"-d", "50", "f"}, "-d wants 20, 40, 60, 80, 100, 120 or 140 dB, got '50'"},
      {{"-d", "160", "f"}, "-d wants 20, 40, 60, 80, 100, 120 or 140 dB, got '160'"},
      {{"-t", "x", "f"}, "-t wants the level at the top in dB, -1000 to 1000, got 'x'"},
      {{"-x", "200:100", "f"}, "-x wants a range FROM:TO in Hz (with -r) or in bins, got '200:100'"},
      {{"-x", "100", "f"}, "-x wants a range FROM:TO in Hz (with -r) or in bins, got '100'"},
      {{"-m", "-1", "f"}, "-m wants a place in Hz (with -r) or a bin, got '-1'"},
      {{"-g", "800", "f"}, "-g wants a size WIDTHxHEIGHT in pixels, 100 to 16384 each, got '800'"},
      {{"-g", "50x50", "f"}, "-g wants a size WIDTHxHEIGHT in pixels, 100 to 16384 each, got '50x50'"},
      {{"-o", "", "f"}, "-o wants the path of a PNG file"},
      {{"-a", "-l", "-o"}, "-o wants the path of a PNG file"},
      {{"-a", "-l", "-r"}, "-r wants a sample rate in Hz"},
  };
  for (auto& b : bad) {
    // Copied, since parse() inserts the program name; the first word labels a failure.
    auto words = b.words;
    EXPECT_EQ(parse(words).error, b.error) << b.words[0];
  }
  // Two words `-r RATE`: the path may be missing.
  std::vector<std::string> two{"-r", "48000"};
  // With two words the rate is never stored. rate_word only says the second word reads as a
  // positive rate, which "48000" does and "f.fft" does not.
  EXPECT_TRUE(parse(two).rate_word);
  std::vector<std::string> file{"-r", "f.fft"};
  EXPECT_FALSE(parse(file).rate_word);
}

// The plain text is pinned exactly, with the name as given, "./dbplot". The help must begin with
// it, hold each option on a line indented by eight spaces and each key on one indented by two.
TEST(Args, UsageAndHelp) {
  EXPECT_EQ(usage("./dbplot", false),
            "useage: ./dbplot <-a> filein.fft\n"
            "        Displays Mag. Spectrum in GL/XWindow\n"
            "        -a causes absolute (non-normalized) display\n");
  std::string help = usage("dbplot", true);
  EXPECT_TRUE(help.starts_with(usage("dbplot", false)));
  // Entries like "-f " and "-l " carry a trailing space, so they match that option's own line and
  // not one that merely begins with the same characters.
  for (const char* option : {"-f ", "-r RATE", "-o OUT.png", "-l ", "-d DB", "-t DB", "-x FROM:TO", "-p ", "-m AT", "-g WxH"})
    EXPECT_NE(help.find(std::string("\n        ") + option), std::string::npos) << option;
  // These keys must each begin a two-space indented line that key_table() adds to the help.
  for (const char* key : {"Left, Right", "+ or =, -", "], [", "Up, Down", "p ", "m ", "n, N", "M ", "s ", "c ", "l ",
                          "a ", "f ", "r ", "h, ?"})
    EXPECT_NE(help.find(std::string("\n  ") + key), std::string::npos) << key;
}

}  // namespace

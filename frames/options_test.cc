/*
 * Checks parse with three tables. Lines that fit are compared through a one-line rendering of
 * their Options. Lines that do not fit must set usage. Bad values must give their exact message
 * without usage.
 */
#include "options.h"

#include <sstream>

#include "testkit.h"

using namespace frames;

namespace {

Parsed parse_words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  // Words are split at whitespace, which can never yield an empty word, so "''" stands for one, as
  // in "-n ''".
  for (std::string w; in >> w;) words.push_back(w == "''" ? "" : w);
  std::vector<char*> args;
  // args points into `words`, which lives until parse returns.
  for (auto& w : words) args.push_back(w.data());
  return parse(args);
}

// The options as one line, to compare in a table.
std::string shown(const Options& o) {
  // The window appears as its enum value: hann is w1 and flattop is w5 in the table.
  return std::to_string(o.size) + " " + std::to_string(o.step) + " w" + std::to_string(int(o.window)) + " c" +
         std::to_string(o.channel) + (o.amplitude ? " a" : "") + (o.pad ? " p" : "") + " [" + o.audio + "] [" +
         o.prefix + "]";
}

// Cases include: a later -w replacing an earlier one, a step larger than the size, flags joined
// with a value letter, "-" as a path, words after "--" taken as paths even when they start with
// '-', and the largest size with its half as the step.
TEST(Options, CommandLinesThatFit) {
  struct {
    const char* line;
    const char* options;
  } cases[] = {
      {"in.wav out", "4096 2048 w1 c0 [in.wav] [out]"},
      {"-n 1024 in.wav out", "1024 512 w1 c0 [in.wav] [out]"},
      {"-n1024 -s100 in.wav out", "1024 100 w1 c0 [in.wav] [out]"},
      {"-s 5000 -n 2 in.wav out", "2 5000 w1 c0 [in.wav] [out]"},
      {"-w rect -w flattop in.wav out", "4096 2048 w5 c0 [in.wav] [out]"},
      {"-wblackman-harris in.wav out", "4096 2048 w4 c0 [in.wav] [out]"},
      {"-c 2 -a -p in.wav out", "4096 2048 w1 c2 a p [in.wav] [out]"},
      {"-apn 8 in.wav out", "8 4 w1 c0 a p [in.wav] [out]"},
      {"-pa -c1 - out", "4096 2048 w1 c1 a p [-] [out]"},
      {"-- -n out", "4096 2048 w1 c0 [-n] [out]"},
      {"-a -- -p -a", "4096 2048 w1 c0 a [-p] [-a]"},
      {"-n 2147483646 in out", "2147483646 1073741823 w1 c0 [in] [out]"},
  };
  for (auto& c : cases) {
    auto r = parse_words(c.line);
    EXPECT_FALSE(r.usage) << c.line;
    EXPECT_EQ(r.error, "") << c.line;
    EXPECT_EQ(shown(r.options), c.options) << c.line;
  }
}

// "-n 8 in.wav" gives the usage rather than an error, because only one path is left. "-ax" fails
// on x after the flag a.
TEST(Options, WordsThatDoNotFitGiveTheUsage) {
  for (const char* line : {"", "in.wav", "in.wav out extra", "-x in.wav out", "-n", "in.wav out -a", "-a in.wav",
                           "-n 8 in.wav", "-ax in out", "--help in out", "-- in"}) {
    auto r = parse_words(line);
    EXPECT_TRUE(r.usage) << line;
  }
}

// The edge cases are an empty value, a sign in front, the size just above the largest, and a
// number too large for 64 bits.
TEST(Options, BadValuesSayWhatIsWanted) {
  const std::string size = ": an even number of samples from 2 to 2147483646\n";
  const std::string step = ": a number of samples from 1\n";
  const std::string channel = ": channels are numbered from 1\n";
  struct {
    const char* line;
    std::string error;
  } cases[] = {
      {"-n 4095 in out", "Bad block size 4095" + size},
      {"-n 0 in out", "Bad block size 0" + size},
      {"-n 1 in out", "Bad block size 1" + size},
      {"-n -4 in out", "Bad block size -4" + size},
      {"-n +4 in out", "Bad block size +4" + size},
      {"-n 4k in out", "Bad block size 4k" + size},
      {"-n '' in out", "Bad block size " + size},
      {"-n 2147483648 in out", "Bad block size 2147483648" + size},
      {"-n 99999999999999999999999 in out", "Bad block size 99999999999999999999999" + size},
      {"-s 0 in out", "Bad step 0" + step},
      {"-s x in out", "Bad step x" + step},
      {"-w hanning in out", "Unknown window hanning: rect, hann, hamming, blackman, blackman-harris or flattop\n"},
      {"-c 0 in out", "Bad channel 0" + channel},
      {"-c two in out", "Bad channel two" + channel},
  };
  for (auto& c : cases) {
    auto r = parse_words(c.line);
    // A bad value never sets usage, so the two outcomes stay apart.
    EXPECT_FALSE(r.usage) << c.line;
    EXPECT_EQ(r.error, c.error) << c.line;
  }
}

}  // namespace

#include "args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The words stay: the result points into them.
Args parse(std::vector<std::string>& words) {
  words.insert(words.begin(), "dbplot");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return parse_args(int(words.size()), argv.data());
}

TEST(Args, Table) {
  struct {
    std::vector<std::string> words;
    Args::What what;
    bool absolute;
    double rate;
    std::string path;
  } cases[] = {
      {{}, Args::usage, false, 0, ""},
      {{"f.fft"}, Args::plot, false, 0, "f.fft"},
      {{"--help"}, Args::help, false, 0, ""},
      {{"--version"}, Args::version, false, 0, ""},
      // Two words: a flag word judged by its second character, then the path.
      {{"-a", "f.fft"}, Args::plot, true, 0, "f.fft"},
      {{"xa", "f.fft"}, Args::plot, true, 0, "f.fft"},
      {{"a", "f.fft"}, Args::plot, false, 0, "f.fft"},
      {{"", "f.fft"}, Args::plot, false, 0, "f.fft"},
      {{"g.fft", "f.fft"}, Args::plot, false, 0, "f.fft"},
      {{"-r", "f.fft"}, Args::plot, false, 0, "f.fft"},
      {{"--help", "f.fft"}, Args::plot, false, 0, "f.fft"},
      // Three or more: options, then the path alone.
      {{"-r", "44100", "f.fft"}, Args::plot, false, 44100, "f.fft"},
      {{"-a", "-r", "44100", "f.fft"}, Args::plot, true, 44100, "f.fft"},
      {{"-r", "8e3", "-a", "f.fft"}, Args::plot, true, 8000, "f.fft"},
      {{"-ar", "22050", "f.fft"}, Args::plot, true, 22050, "f.fft"},
      {{"-r44100", "-a", "f.fft"}, Args::plot, true, 44100, "f.fft"},
      {{"-a", "--", "-f.fft"}, Args::plot, true, 0, "-f.fft"},
      {{"-a", "a.fft", "b.fft"}, Args::usage, false, 0, ""},
      {{"-r", "0", "f.fft"}, Args::usage, false, 0, ""},
      {{"-r", "-8000", "f.fft"}, Args::usage, false, 0, ""},
      {{"-r", "inf", "f.fft"}, Args::usage, false, 0, ""},
      {{"-r", "nan", "f.fft"}, Args::usage, false, 0, ""},
      {{"-r", "44k", "f.fft"}, Args::usage, false, 0, ""},
      {{"-r", "", "f.fft"}, Args::usage, false, 0, ""},
      {{"-x", "-a", "f.fft"}, Args::usage, false, 0, ""},
      {{"f.fft", "-r", "44100"}, Args::usage, false, 0, ""},
      {{"-a", "-r", "44100"}, Args::usage, false, 0, ""},
  };
  for (auto& c : cases) {
    std::string words;
    for (auto& w : c.words) words += " '" + w + "'";
    auto argv = c.words;
    Args a = parse(argv);
    EXPECT_EQ(a.what, c.what) << words;
    if (a.what != Args::plot) continue;
    EXPECT_EQ(a.absolute, c.absolute) << words;
    EXPECT_EQ(a.rate, c.rate) << words;
    EXPECT_EQ(std::string(a.path), c.path) << words;
  }
}

TEST(Args, UsageAndHelp) {
  EXPECT_EQ(usage("./dbplot", false),
            "useage: ./dbplot <-a> filein.fft\n"
            "        Displays Mag. Spectrum in GL/XWindow\n"
            "        -a causes absolute (non-normalized) display\n");
  std::string help = usage("dbplot", true);
  EXPECT_TRUE(help.starts_with(usage("dbplot", false)));
  EXPECT_NE(help.find("\n        -r RATE"), std::string::npos);
  for (const char* key : {"Left, Right", "+ or =, -", "], [", "Up, Down", "p ", "l ", "a ", "r ", "h, ?"})
    EXPECT_NE(help.find(std::string("\n  ") + key), std::string::npos) << key;
}

}  // namespace

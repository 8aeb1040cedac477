/*
 * Runs png_path from inside a temporary directory: a regular file, named absolutely or relatively,
 * gets its picture beside it; a fifo, a missing file and names under /dev or /proc fall back to
 * their last name in the current directory.
 */
#include "png_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testkit.h"

namespace {

class PngPath : public testkit::TempDir {};

TEST_F(PngPath, BesideARegularFileElseHereNeverInSystemTrees) {
  testkit::write_file(p("f.fft"), "abcd");
  mkfifo(p("fifo").c_str(), 0600);
  char here[4096];
  ASSERT_TRUE(getcwd(here, sizeof here));
  // The relative cases resolve against the temporary directory, so the working directory is
  // changed first and restored at the end.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  struct {
    std::string frame, path;
    bool allowed;
  } cases[] = {
      {p("f.fft"), p("f.fft.png"), true},
      {"f.fft", "f.fft.png", true},
      {p("fifo"), "fifo.png", true},
      {p("missing.fft"), "missing.fft.png", true},
      {"/dev/stdin", "stdin.png", true},
      {"/proc/self/fd/0", "0.png", true},
      {"/dev/null", "null.png", true},
      // A regular file in those trees, whose directory root may write.
      {"/proc/cpuinfo", "cpuinfo.png", true},
  };
  for (auto& c : cases) {
    auto got = png_path(c.frame);
    EXPECT_EQ(got.path, c.path) << c.frame;
    EXPECT_EQ(got.allowed, c.allowed) << c.frame;
  }
  // From /dev itself nothing is written.
  ASSERT_EQ(chdir("/dev"), 0);
  // With /dev as the current directory the fallback itself lies in a system tree, so it is refused
  // though its name is still given.
  EXPECT_FALSE(png_path("/dev/stdin").allowed);
  EXPECT_EQ(png_path("/dev/stdin").path, "stdin.png");
  ASSERT_EQ(chdir(here), 0);
}

}  // namespace

/*
 * Tests WrittenBehind in a temporary directory: many frames pass through its ring as numbered
 * files in the file's byte order, and a failed write or a stop set in advance is reported by
 * finish and put and leaves no further files.
 */
#include "behind.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "testkit.h"

using namespace frame;
using testkit::be;
using testkit::read_file;

namespace {

class Behind : public testkit::TempDir {
 protected:
  void SetUp() override {
    TempDir::SetUp();
    dir = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  }
  void TearDown() override {
    close(dir);
    TempDir::TearDown();
  }
  std::size_t files() {
    auto it = std::filesystem::directory_iterator(dir_);
    return std::size_t(std::distance(it, {}));
  }
  int dir = -1;
};

TEST_F(Behind, EveryFrameItsFileInTheFilesOrderMoreThanTheRingHolds) {
  // Frames of 64 Ki values: the ring holds 16 of them; 100 pass through it.
  const std::size_t n = 65536;
  {
    WrittenBehind w(dir, n);
    std::vector<float> v(n);
    for (std::size_t k = 0; k < 100; k++) {
      // Every 997th value comes from k and i, so each frame's file differs from every other's.
      for (std::size_t i = 0; i < n; i += 997) v[i] = float(k) + float(i) / 8;
      ASSERT_TRUE(w.put(v));
    }
    EXPECT_TRUE(w.finish());
  }
  ASSERT_EQ(files(), 100u);
  std::vector<float> v(n);
  for (std::size_t k = 0; k < 100; k += 33) {
    for (std::size_t i = 0; i < n; i += 997) v[i] = float(k) + float(i) / 8;
    EXPECT_EQ(read_file(p(number(k))), be(v)) << k;
  }
}

TEST_F(Behind, AFailedWriteIsToldAndStopMakesNoMoreFiles) {
  rlimit old, small;
  getrlimit(RLIMIT_FSIZE, &old);
  small = old;
  // A file-size limit of 4 bytes keeps a frame of two values, 8 bytes, from being written in full.
  small.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &small);
  WrittenBehind w(dir, 2);
  w.put(std::vector<float>{1, 2});
  bool finished = w.finish();
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(finished);
  EXPECT_FALSE(w.put(std::vector<float>{1, 2}));

  EXPECT_EQ(files(), 1u);  // cut short

  std::filesystem::create_directory(p("s"));
  int sub = open(p("s").c_str(), O_RDONLY | O_DIRECTORY);
  WrittenBehind s(sub, 2);
  // Set before the first put: write_file makes no file and marks the writer failed, so finish
  // reports false.
  s.stop = true;
  s.put(std::vector<float>{1, 2});
  EXPECT_FALSE(s.finish());
  EXPECT_TRUE(std::filesystem::is_empty(p("s")));
  close(sub);
}

}  // namespace

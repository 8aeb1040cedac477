/*
 * Tests Progress against a clock set by hand, capturing what it writes in a memory stream. The
 * tests cover when lines appear, the spacing between them, and that the last line is erased.
 */
#include "progress.h"

#include <cstdio>

#include "testkit.h"

using namespace frames;

namespace {

// What a progress line printed, driven by a clock set by hand.
struct Watched {
  double now = 100;
  char* text = nullptr;
  std::size_t size = 0;
  // open_memstream updates text and size on each flush, which is why shown() flushes first.
  std::FILE* out = open_memstream(&text, &size);
  ~Watched() {
    std::fclose(out);
    std::free(text);
  }
  std::string shown() {
    std::fflush(out);
    return std::string(text, size);
  }
};

TEST(Progress, ShownFromASecondOnRewrittenInPlaceAndTakenAway) {
  Watched w;
  Progress p(w.out, true, 1000, [&] { return w.now; });
  // At time 100, the same as the start, this is before start + 1, so nothing is printed.
  p.update(16, 100);
  EXPECT_EQ(w.shown(), "");  // not yet a second
  w.now = 101;
  p.update(32, 100);
  EXPECT_EQ(w.shown(), "frames: 32 frames (10%)\r");
  // 101.1 falls before 101 + 0.25, so the line is not rewritten.
  w.now = 101.1;
  p.update(48, 200);
  EXPECT_EQ(w.shown(), "frames: 32 frames (10%)\r");  // a quarter second between lines
  w.now = 102;
  p.update(1024, 1000);
  p.done();
  // The 26 spaces match the length of "frames: 1024 frames (100%)".
  EXPECT_EQ(w.shown(), "frames: 32 frames (10%)\rframes: 1024 frames (100%)\r" + std::string(26, ' ') + "\r");
}

TEST(Progress, WithoutATotalCountsFramesAlone) {
  Watched w;
  Progress p(w.out, true, 0, [&] { return w.now; });
  w.now = 200;
  p.update(160, 12345);
  EXPECT_EQ(w.shown(), "frames: 160 frames\r");
}

TEST(Progress, NothingWhereNobodyWatches) {
  Watched w;
  // With `shown` false, neither update nor done writes anything.
  Progress p(w.out, false, 1000, [&] { return w.now; });
  w.now = 1000;
  p.update(16, 500);
  p.done();
  EXPECT_EQ(w.shown(), "");
}

}  // namespace

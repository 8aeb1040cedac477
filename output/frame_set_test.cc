#include "frame_set.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "temporary.h"
#include "testkit.h"

using namespace frame;
using testkit::be;
using testkit::read_file;
using testkit::write_file;
namespace fs = std::filesystem;

namespace {

class FrameSets : public testkit::TempDir {
 protected:
  // Every entry of the directory, recursively: a file's bytes and mode, a
  // link's target, a directory's name.
  std::map<std::string, std::string> listing() {
    std::map<std::string, std::string> l;
    for (auto& e : fs::recursive_directory_iterator(dir_)) {
      struct stat st;
      lstat(e.path().c_str(), &st);
      std::string name = e.path().lexically_relative(dir_);
      l[name] = S_ISLNK(st.st_mode)  ? "-> " + fs::read_symlink(e.path()).string()
                : S_ISDIR(st.st_mode) ? "dir"
                                      : read_file(e.path()) + " " + std::to_string(st.st_mode & 07777);
    }
    return l;
  }
  // Frame k of a run: two values, k and `run`.
  static std::vector<float> frame(std::size_t k, float run) { return {float(k), run}; }
  // Writes `n` frames of run `run` as the set `prefix` and commits it.
  FrameSet::Outcome put(const std::string& prefix, std::size_t n, float run, std::vector<std::string>* others = nullptr) {
    FrameSet set(p(prefix));
    EXPECT_TRUE(set.begun());
    for (std::size_t k = 0; k < n; k++) EXPECT_TRUE(set.write(frame(k, run)));
    auto o = set.commit();
    if (others) *others = set.others();
    return o;
  }
  // Names of our temporaries in the directory.
  int temporaries() {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir_)) n += e.path().filename().string().starts_with(".frame-");
    return n;
  }
};

TEST_F(FrameSets, FramesAreNamedInOrderAndWrittenBigEndian) {
  ASSERT_EQ(put("take", 11, 7), FrameSet::Outcome::done);
  auto l = listing();
  ASSERT_EQ(l.size(), 11u);
  mode_t mask = umask(0);
  umask(mask);
  for (int k = 0; k <= 10; k++) {
    char name[32];
    std::snprintf(name, sizeof name, "take.%02d.fft", k);
    EXPECT_EQ(l[name], be(frame(std::size_t(k), 7)) + " " + std::to_string(0666 & ~mask)) << name;
  }
}

TEST_F(FrameSets, UpToTenFramesAreNumberedWithOneDigit) {
  ASSERT_EQ(put("x", 1, 1), FrameSet::Outcome::done);
  EXPECT_EQ(read_file(p("x.0.fft")), be(frame(0, 1)));
  ASSERT_EQ(put("y", 10, 1), FrameSet::Outcome::done);
  EXPECT_EQ(read_file(p("y.9.fft")), be(frame(9, 1)));
  EXPECT_EQ(listing().size(), 11u);
  EXPECT_EQ(temporaries(), 0);
}

TEST_F(FrameSets, ALongerEarlierRunsLastFramesAreLeftAndNamed) {
  ASSERT_EQ(put("take", 13, 1), FrameSet::Outcome::done);
  write_file(p("take.notes"), "mine");
  std::vector<std::string> others;
  ASSERT_EQ(put("take", 11, 2, &others), FrameSet::Outcome::done);
  EXPECT_EQ(others, (std::vector<std::string>{"take.11.fft", "take.12.fft"}));
  EXPECT_EQ(read_file(p("take.10.fft")), be(frame(10, 2)));
  EXPECT_EQ(read_file(p("take.11.fft")), be(frame(11, 1)));
  // Names of another width are no frames of this run either.
  ASSERT_EQ(put("take", 3, 3, &others), FrameSet::Outcome::done);
  EXPECT_EQ(others.size(), 13u);
  EXPECT_EQ(listing().size(), 17u);
}

TEST_F(FrameSets, AFrameReplacedKeepsItsModeAndALinkedOneItsLink) {
  write_file(p("take.0.fft"), "old");
  chmod(p("take.0.fft").c_str(), 0640);
  fs::create_directory(p("elsewhere"));
  write_file(p("elsewhere/t"), "target");
  ASSERT_EQ(symlink("elsewhere/t", p("take.1.fft").c_str()), 0);
  write_file(p("two"), "two names");
  ASSERT_EQ(link(p("two").c_str(), p("take.2.fft").c_str()), 0);
  ASSERT_EQ(put("take", 3, 5), FrameSet::Outcome::done);
  auto l = listing();
  EXPECT_EQ(l["take.0.fft"], be(frame(0, 5)) + " 416");
  EXPECT_EQ(l["take.1.fft"], "-> elsewhere/t");
  EXPECT_EQ(read_file(p("elsewhere/t")), be(frame(1, 5)));
  // Written in place, as the other tools write a file of two names.
  EXPECT_EQ(read_file(p("two")), be(frame(2, 5)));
  EXPECT_EQ(temporaries(), 0);
}

TEST_F(FrameSets, ANameThatMayNotBeWrittenRefusesTheWholeSet) {
  ASSERT_EQ(put("take", 3, 1), FrameSet::Outcome::done);
  fs::remove(p("take.2.fft"));
  fs::create_directory(p("take.2.fft"));
  auto before = listing();
  FrameSet set(p("take"));
  for (std::size_t k = 0; k < 3; k++) set.write(frame(k, 2));
  EXPECT_EQ(set.commit(), FrameSet::Outcome::refused);
  EXPECT_EQ(set.failed_name(), p("take.2.fft"));
  EXPECT_EQ(listing(), before);
}

TEST_F(FrameSets, ARenameThatFailsPutsBackTheFramesBeforeIt) {
  // take.1.fft, a dangling link, is written through first and makes
  // take.2.fft, a name that was free: its frame may not take it any more.
  write_file(p("take.0.fft"), "old");
  ASSERT_EQ(symlink("take.2.fft", p("take.1.fft").c_str()), 0);
  FrameSet set(p("take"));
  for (std::size_t k = 0; k < 3; k++) set.write(frame(k, 2));
  EXPECT_EQ(set.commit(), FrameSet::Outcome::failed);
  EXPECT_EQ(read_file(p("take.0.fft")), "old");
  EXPECT_EQ(read_file(p("take.2.fft")), be(frame(1, 2)));  // written in place, as the rules write it
  EXPECT_EQ(listing().size(), 3u);
}

TEST_F(FrameSets, ASetNeverCommittedLeavesNothing) {
  ASSERT_EQ(put("take", 2, 1), FrameSet::Outcome::done);
  auto before = listing();
  {
    FrameSet set(p("take"));
    for (std::size_t k = 0; k < 5; k++) set.write(frame(k, 2));
    EXPECT_EQ(temporaries(), 1);
  }
  EXPECT_EQ(listing(), before);
}

TEST_F(FrameSets, AFailedWriteLeavesTheEarlierRunAsItWas) {
  ASSERT_EQ(put("take", 4, 1), FrameSet::Outcome::done);
  auto before = listing();
  FrameSet set(p("take"));
  rlimit old, small;
  getrlimit(RLIMIT_FSIZE, &old);
  small = old;
  small.rlim_cur = 4;  // less than a frame
  setrlimit(RLIMIT_FSIZE, &small);
  for (std::size_t k = 0; k < 4; k++) set.write(frame(k, 2));
  auto outcome = set.commit();
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(outcome, FrameSet::Outcome::failed);
  EXPECT_EQ(listing(), before);
}

TEST_F(FrameSets, FramesOfDifferentLengthsFail) {
  FrameSet set(p("take"));
  EXPECT_TRUE(set.write(std::vector<float>{1, 2}));
  EXPECT_FALSE(set.write(std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(set.commit(), FrameSet::Outcome::failed);
  EXPECT_TRUE(listing().empty());
}

TEST_F(FrameSets, APrefixWithoutANameOrDirectoryBeginsNothing) {
  EXPECT_FALSE(FrameSet(p("missing/take")).begun());
  EXPECT_FALSE(FrameSet(dir_ + "/").begun());
  EXPECT_TRUE(listing().empty());
}

TEST_F(FrameSets, ALiveSetIsNotTakenForStaleButAKilledRunsIsRemoved) {
  FrameSet live(p("a"));
  live.write(frame(0, 1));
  // A killed run's: a directory of our temporaries' name, unlocked.
  fs::create_directory(p(".frame-abcdefgh"));
  write_file(p(".frame-abcdefgh/0"), "left");
  // The clean-up every output runs takes the killed run's, not the live one's.
  int fd = open(dir_.c_str(), O_PATH | O_DIRECTORY);
  remove_left_behind(fd);
  close(fd);
  EXPECT_FALSE(fs::exists(p(".frame-abcdefgh")));
  EXPECT_EQ(temporaries(), 1);
  fs::create_directory(p(".frame-abcdefgh"));
  FrameSet next(p("b"));
  EXPECT_FALSE(fs::exists(p(".frame-abcdefgh")));
  EXPECT_EQ(temporaries(), 2);  // the live one's and the next one's
  EXPECT_EQ(live.commit(), FrameSet::Outcome::done);
  EXPECT_EQ(read_file(p("a.0.fft")), be(frame(0, 1)));
}

}  // namespace

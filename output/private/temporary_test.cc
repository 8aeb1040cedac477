/*
 * Tests the temporary-file helpers on a real directory. One test fills a fresh directory with
 * abandoned, locked, doubly linked, symlinked and misnamed files and directories of sets. It makes
 * a locked temporary with new_temporary and checks that remove_left_behind takes only the unlocked
 * ones of ours, then the rest once their locks are dropped. The other test drives take_temp_name
 * with a fake taker to check when offering goes on and when it stops.
 */
#include "temporary.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testkit.h"

using namespace frame;
using testkit::write_file;
namespace fs = std::filesystem;

namespace {

class Temporaries : public testkit::TempDir {
 protected:
  std::set<std::string> names() {
    std::set<std::string> n;
    for (auto& e : fs::directory_iterator(dir_)) n.insert(e.path().filename());
    return n;
  }
};

TEST_F(Temporaries, OnlyAbandonedFilesOfOursAreRemoved) {
  int dir = open(dir_.c_str(), O_PATH | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  write_file(p(".frame-abandon1"), "left by a killed run");
  write_file(p(".frame-locked00"), "a live run's");
  // flock locks belong to the open file, so this descriptor plays a live writer:
  // remove_left_behind's own open needs a lock of its own, which LOCK_NB then fails to take.
  int live = open(p(".frame-locked00").c_str(), O_RDONLY);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  write_file(p(".frame-twonames"), "someone's, by another name too");
  ASSERT_EQ(link(p(".frame-twonames").c_str(), p("keep").c_str()), 0);
  ASSERT_EQ(symlink("keep", p(".frame-symlink0").c_str()), 0);
  fs::create_directory(p(".frame-adirectr"));  // a set of frames a killed run left
  write_file(p(".frame-adirectr/0"), "");
  fs::create_directory(p(".frame-liveset0"));  // a live run's set
  int live_set = open(p(".frame-liveset0").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(live_set, LOCK_EX), 0);
  // Wrong case, length or prefix: none passes temp_named, so all of them stay.
  for (const char* other : {".frame-ABCDEFGH", ".frame-short", ".frame-toolong00", "frame-abcdefgh"}) write_file(p(other), "");
  std::string name;
  Lock how;
  int made = new_temporary(dir, 0600, name, how);
  ASSERT_GE(made, 0);
  EXPECT_EQ(how, Lock::held);
  EXPECT_TRUE(temp_named(name.c_str()));

  remove_left_behind(dir);
  auto left = names();
  EXPECT_FALSE(left.count(".frame-abandon1"));
  EXPECT_EQ(left, (std::set<std::string>{".frame-locked00", ".frame-twonames", "keep", ".frame-symlink0",
                                         ".frame-liveset0", ".frame-ABCDEFGH", ".frame-short", ".frame-toolong00",
                                         "frame-abcdefgh", name}));
  // Once their writers end, theirs are abandoned too.
  close(live);
  close(made);
  close(live_set);
  remove_left_behind(dir);
  EXPECT_FALSE(names().count(".frame-locked00"));
  EXPECT_FALSE(names().count(".frame-liveset0"));
  EXPECT_FALSE(names().count(name));
  close(dir);
}

// One loop offers names to every taker: it goes on past names that are
// another's, and only past those, for a while.
TEST(TempNames, OfferedUntilOneIsTakenOrTheTakerGivesUp) {
  std::vector<std::string> offered;
  std::string name = "unchanged";
  auto taker = [&](int take_at, int err) {
    offered.clear();
    return take_temp_name(name, [&](const char* n) {
      offered.push_back(n);
      // Only the first offer gets the caller's errno; later ones look like names already taken, so
      // the loop should go on past them.
      errno = offered.size() == 1 ? err : EEXIST;
      return int(offered.size()) == take_at;
    });
  };
  EXPECT_TRUE(taker(3, EEXIST));
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(name, offered[2]);
  EXPECT_TRUE(temp_named(name.c_str()));
  EXPECT_NE(offered[0], offered[1]);
  name = "unchanged";
  EXPECT_FALSE(taker(0, ENOSPC));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(offered.size(), 1u);
  // Refused with EEXIST every time, the loop stops after 100 offers and leaves name as it was.
  EXPECT_FALSE(taker(0, EEXIST));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(offered.size(), 100u);
  EXPECT_EQ(name, "unchanged");
}

}  // namespace

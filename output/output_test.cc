/*
 * Tests of Output, each run in a fresh directory from testkit::TempDir. Most write through put()
 * and compare listing() snapshots taken before and after, so a stray temporary, a changed mode or
 * a replaced inode shows as a difference. Failures are forced by lowering resource limits:
 * limited() for file size, RLIMIT_NOFILE for descriptors. Signals are raised in death-test
 * children. Descriptors are passed as /dev/fd or /proc/self/fd paths to reach the descriptor way.
 */
#include "output.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "testkit.h"
#include "write_frame.h"

using namespace frame;
using testkit::exists;
using testkit::read_file;
using testkit::write_file;
namespace fs = std::filesystem;

namespace {

class Outputs : public testkit::TempDir {
 protected:
  // Every entry of the directory: a file's bytes, mode and inode, or a
  // link's target.
  std::map<std::string, std::string> listing() {
    std::map<std::string, std::string> l;
    for (auto& e : fs::directory_iterator(dir_)) {
      struct stat st;
      lstat(e.path().c_str(), &st);
      // The inode is part of each file's entry, so a file replaced by new bytes equal to the old
      // still differs from one written in place.
      l[e.path().filename()] = S_ISLNK(st.st_mode) ? "-> " + fs::read_symlink(e.path()).string()
                                                   : read_file(e.path()) + " " + std::to_string(st.st_mode & 07777) +
                                                         " " + std::to_string(st.st_ino);
    }
    return l;
  }
  // Writes `bytes` to an output opened on `name`; the commit's result.
  bool put(const std::string& name, const std::string& bytes) {
    Output out(p(name).c_str());
    return out.open({}) && out.write(bytes.data(), bytes.size()) && out.commit();
  }
  // Runs f with writes limited to 1 KiB, as a full disk would; a write past
  // the limit fails, as in the programs (start.h).
  template <class F>
  void limited(F f) {
    // Ignored, so a write past the limit returns an error instead of the signal ending the test
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old, one;
    getrlimit(RLIMIT_FSIZE, &old);
    one = old;
    one.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &one);
    f();
    setrlimit(RLIMIT_FSIZE, &old);
  }
  // Four times the 1 KiB limit, so any put() of it under limited() fails.
  const std::string big = std::string(4096, 'b');
};

TEST_F(Outputs, AResultReplacesTheFileALinkNamesAndTheLinkStays) {
  write_file(p("tgt"), "old");
  ASSERT_EQ(symlink("tgt", p("lnk").c_str()), 0);
  ASSERT_EQ(symlink("new", p("dangling").c_str()), 0);
  ASSERT_TRUE(put("lnk", "result"));
  ASSERT_TRUE(put("dangling", "made"));
  auto l = listing();
  EXPECT_EQ(l["lnk"], "-> tgt");
  EXPECT_EQ(l["dangling"], "-> new");
  EXPECT_EQ(read_file(p("tgt")), "result");
  EXPECT_EQ(read_file(p("new")), "made");
  EXPECT_EQ(l.size(), 4u);  // nothing else beside them
}

TEST_F(Outputs, AReplacementKeepsModeAndSpecialBits) {
  write_file(p("f"), "old");
  ASSERT_EQ(chmod(p("f").c_str(), 06741), 0);
  struct stat before, after;
  stat(p("f").c_str(), &before);
  ASSERT_TRUE(put("f", "new"));
  stat(p("f").c_str(), &after);
  EXPECT_EQ(read_file(p("f")), "new");
  EXPECT_EQ(after.st_mode & 07777, 06741u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file took its place
}

TEST_F(Outputs, AFailedWriteLeavesWhatWasThere) {
  write_file(p("f"), "old");
  write_file(p("two"), "two names");
  ASSERT_EQ(link(p("two").c_str(), p("other").c_str()), 0);
  auto before = listing();
  limited([&] {
    EXPECT_FALSE(put("f", big));    // replaced: left as it was
    EXPECT_FALSE(put("new", big));  // never there: not made
    EXPECT_FALSE(put("two", big));  // in place: left empty, both names kept
  });
  auto after = listing();
  EXPECT_EQ(after["f"], before["f"]);
  EXPECT_EQ(read_file(p("two")), "");
  EXPECT_EQ(read_file(p("other")), "");
  // Only f, two and other remain: the failed write to "new" made no file, and no temporary is
  // left.
  EXPECT_EQ(after.size(), 3u);
}

TEST_F(Outputs, AnUnfinishedOutputLeavesNothing) {
  write_file(p("f"), "old");
  auto before = listing();
  {
    Output out(p("f").c_str());
    ASSERT_TRUE(out.open({}));
    out.write(big.data(), big.size());
  }
  EXPECT_EQ(listing(), before);
}

// Room set aside and never written would stay taken on the disk, unseen.
TEST_F(Outputs, RoomSetAsideIsOnlyWhatTheResultHolds) {
  // 1 MiB. It is compared by st_blocks with "plain", a file written the ordinary way, so any
  // reserved but unwritten room would show as extra blocks.
  const std::string result(1 << 20, 'r');
  write_file(p("plain"), result);
  write_file(p("short"), "r");
  auto blocks = [&](const std::string& name) {
    struct stat st;
    return stat(p(name).c_str(), &st) == 0 ? st.st_blocks : -1;
  };
  {
    Output out(p("whole").c_str());
    ASSERT_TRUE(out.open({}));
    out.reserve(result.size());
    // Pieces land in any order.
    std::size_t half = result.size() / 2;
    ASSERT_TRUE(out.write_at(result.data() + half, half, half));
    ASSERT_TRUE(out.write_at(result.data(), half, 0));
    ASSERT_TRUE(out.commit());
  }
  EXPECT_EQ(read_file(p("whole")), result);
  EXPECT_EQ(blocks("whole"), blocks("plain"));
  {
    // An input that changed while read: written again, shorter.
    Output out(p("again").c_str());
    ASSERT_TRUE(out.open({}));
    out.reserve(result.size());
    ASSERT_TRUE(out.write_at(result.data(), result.size(), 0));
    ASSERT_TRUE(out.restart());
    ASSERT_TRUE(out.write("r", 1));
    ASSERT_TRUE(out.commit());
  }
  EXPECT_EQ(read_file(p("again")), "r");
  // restart() truncates the replacement, which also drops the room reserve() set aside, so the
  // result takes what a one-byte file takes.
  EXPECT_EQ(blocks("again"), blocks("short"));
  // Room beyond the file-size limit is no failure; the writes are.
  auto before = listing();
  limited([&] {
    Output out(p("new").c_str());
    ASSERT_TRUE(out.open({}));
    out.reserve(result.size());
    EXPECT_FALSE(out.write_at(result.data(), result.size(), 0));
    EXPECT_FALSE(out.commit());
  });
  EXPECT_EQ(listing(), before);
}

TEST_F(Outputs, ASignalEmptiesAnOutputWrittenInPlaceAndKeepsItsNames) {
  write_file(p("two"), "old");
  ASSERT_EQ(link(p("two").c_str(), p("other").c_str()), 0);
  // Writes in place, then takes the signal, which ends the process.
  auto write_then = [&](int sig) {
    // Several of these signals dump core by default; a zero limit keeps core files out of the
    // directory.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    Output out(p("two").c_str());
    // "two" has a second name, so the way is in_place. If any step here fails, exit(0) is reached
    // and EXPECT_EXIT fails, because the child was not killed by the signal.
    if (out.way() == Output::Way::in_place && out.open({}) && out.write(big.data(), big.size())) raise(sig);
    std::exit(0);
  };
  // Signals whose default action ends the process, each run in its own child.
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF}) {
    EXPECT_EXIT(write_then(sig), ::testing::KilledBySignal(sig), "") << strsignal(sig);
    EXPECT_EQ(read_file(p("two")), "") << strsignal(sig);
    EXPECT_EQ(read_file(p("other")), "") << strsignal(sig);
    // Only the two names remain: the emptying on the signal added no file.
    EXPECT_EQ(listing().size(), 2u) << strsignal(sig);
    // Restored so the next signal's child starts from the same contents.
    write_file(p("two"), "old");
  }
}

TEST_F(Outputs, AnInputThatCannotBeReplacedIsRefusedUntouched) {
  write_file(p("in"), "input");
  ASSERT_EQ(link(p("in").c_str(), p("alias").c_str()), 0);
  struct stat st;
  stat(p("in").c_str(), &st);
  FileId id{st.st_dev, st.st_ino};
  // "alias" is a second name of the input, so it is written in place, and open() refuses it
  // because its device and inode match the input's.
  EXPECT_FALSE(Output(p("alias").c_str()).open({&id, 1}));
  EXPECT_EQ(read_file(p("in")), "input");
  // One it can replace is replaced.
  write_file(p("single"), "input");
  stat(p("single").c_str(), &st);
  FileId single{st.st_dev, st.st_ino};
  // A file with one name is replaced, and open() returns true for the replace way without checking
  // the inputs, since the input is left whole until the rename.
  EXPECT_TRUE(Output(p("single").c_str()).open({&single, 1}));
}

TEST_F(Outputs, PathsThatNameNoFile) {
  EXPECT_FALSE(Output("").open({}));
  EXPECT_FALSE(Output(p("no/such/dir/f").c_str()).open({}));
  // A directory: refused.
  EXPECT_FALSE(Output(dir_.c_str()).open({}));
  EXPECT_TRUE(listing().empty());
}

TEST_F(Outputs, EachConditionLeadsToItsWay) {
  using enum Output::Way;
  write_file(p("plain"), "x");
  write_file(p("two"), "x");
  ASSERT_EQ(link(p("two").c_str(), p("two-too").c_str()), 0);
  ASSERT_EQ(symlink("plain", p("lnk").c_str()), 0);
  ASSERT_EQ(symlink("none", p("dangling").c_str()), 0);
  write_file(p("ro"), "x");
  ASSERT_EQ(chmod(p("ro").c_str(), 0444), 0);
  auto before = listing();
  ASSERT_EQ(mkfifo(p("fifo").c_str(), 0666), 0);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  // dup() takes the lowest free number. Closing it again leaves a number that names no open
  // descriptor.
  int closed = dup(0);
  close(closed);
  auto fd = [](int n) { return "/dev/fd/" + std::to_string(n); };
  const struct {
    std::string path;
    Output::Way way;
  } cases[] = {
      {p("new"), replace},
      {p("plain"), replace},
      {p("lnk"), replace},
      {p("dangling"), in_place},
      {p("two"), in_place},
      {p("fifo"), in_place},
      {"/dev/null", in_place},
      {p("ro"), geteuid() == 0 ? replace : refuse},  // root may write it, as cp
      {dir_, refuse},
      {p("missing/f"), refuse},
      {"", refuse},
      {fd(pipe_ends[1]), descriptor},
      {"/proc/self/fd/" + std::to_string(pipe_ends[1]), descriptor},
      {fd(pipe_ends[0]), refuse},  // open, but not for writing
      {fd(closed), refuse},
  };
  // Each Output is built and dropped at once, and the destructor undoes whatever it made ready.
  for (auto& c : cases) EXPECT_EQ(Output(c.path.c_str()).way(), c.way) << c.path;
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  // Removed before comparing, because the fifo was made after `before` was taken.
  unlink(p("fifo").c_str());
  EXPECT_EQ(listing(), before);  // nothing made or changed
}

TEST_F(Outputs, AShortageIsAFailureNotAReasonToWriteInPlace) {
  write_file(p("f"), "old");
  auto before = listing();
  // Room for the file's and its directory's descriptors, none for a new file.
  int spare = dup(0);
  close(spare);
  rlimit old, few;
  getrlimit(RLIMIT_NOFILE, &old);
  few = old;
  few.rlim_cur = rlim_t(spare + 2);
  setrlimit(RLIMIT_NOFILE, &few);
  Output::Way way = Output(p("f").c_str()).way();
  setrlimit(RLIMIT_NOFILE, &old);
  // A descriptor shortage makes the replacement fail, and the test requires refuse rather than a
  // fall back to writing in place.
  EXPECT_EQ(way, Output::Way::refuse);
  EXPECT_EQ(listing(), before);
}

TEST_F(Outputs, ADescriptorIsWrittenThroughAsItStands) {
  write_file(p("log"), "head ");
  // O_APPEND, so the output's bytes land after "head " rather than over it.
  int fd = open(p("log").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  std::string path = "/dev/fd/" + std::to_string(fd);
  {
    Output out(path.c_str());
    ASSERT_TRUE(out.open({}) && out.write("tail", 4) && out.commit());
  }
  EXPECT_EQ(read_file(p("log")), "head tail");
  // Never over an input, whatever it is.
  struct stat st;
  fstat(fd, &st);
  FileId id{st.st_dev, st.st_ino};
  // The descriptor way compares the open file's device and inode with the inputs, however the file
  // is named.
  EXPECT_FALSE(Output(path.c_str()).open({&id, 1}));
  EXPECT_GE(fcntl(fd, F_GETFD), 0);  // still open: not ours to close
  close(fd);
  EXPECT_EQ(read_file(p("log")), "head tail");
}

TEST_F(Outputs, SaveFileGoesOnAfterAFailure) {
  EXPECT_TRUE(save_file(p("pic.png").c_str(), "png"));
  EXPECT_EQ(read_file(p("pic.png")), "png");
  EXPECT_FALSE(save_file(p("no/pic.png").c_str(), "png"));
  // The failed save leaves the earlier "png" in place and adds no file, as the size check below
  // confirms.
  limited([&] { EXPECT_FALSE(save_file(p("pic.png").c_str(), big)); });
  EXPECT_EQ(read_file(p("pic.png")), "png");
  EXPECT_EQ(listing().size(), 1u);
}

TEST_F(Outputs, AFailedWriteOfAFrameLeavesNothing) {
  std::string out = p("out.fft");
  // The path named no file before, and the failed write_frame must not leave one there.
  limited([&] { EXPECT_FALSE(write_frame(Frame(4096), out.c_str())); });
  EXPECT_FALSE(exists(out));
}

}  // namespace

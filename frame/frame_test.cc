/*
 * Checks the frame readers and writer end to end. Bytes put in a temporary file, or fed through a
 * pipe, are read as values, written back, and compared bit for bit with what went in. Also checks
 * that a write stopped by a file-size limit exits with status 1 and leaves no output, and checks
 * bin_magnitude and for_each_bin on worked cases.
 */
#include "frame.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <limits>
#include <thread>
#include <tuple>
#include <vector>

#include "harness.h"

using namespace frame;

namespace {

using harness::bits;

// Every put overwrites the same in.fft and returns its path, so a loop may call it again.
class FrameIo : public harness::TempDir {
 protected:
  std::string put(const std::string& bytes) {
    harness::write_file(p("in.fft"), bytes);
    return p("in.fft");
  }
};

TEST_F(FrameIo, LoadsBigEndianOnAnyHostAndWritesTheSameBytes) {
  // The test expects these eight bytes to read as 1.0 and -2.0 on any host, and to be written back
  // unchanged.
  std::string bytes("\x3F\x80\x00\x00\xC0\x00\x00\x00", 8);
  auto f = read_frame(put(bytes).c_str());
  ASSERT_TRUE(f);
  ASSERT_EQ(f->size(), 2);
  EXPECT_EQ((*f)[0], 1.0f);
  EXPECT_EQ((*f)[1], -2.0f);
  std::string out = p("out.fft");
  write_frame(std::move(*f), out.c_str());
  EXPECT_EQ(harness::read_file(out), bytes);
}

TEST_F(FrameIo, LengthCountsCompleteValuesOnly) {
  // A length counts whole 4-byte values only: 10 bytes give 2, and 4099 give 1024 with the last 3
  // bytes dropped.
  for (auto [bytes, length] : {std::pair{0, 0}, {3, 0}, {4, 1}, {10, 2}, {4099, 1024}}) {
    auto f = read_frame(put(std::string(std::size_t(bytes), '\x41')).c_str());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), length) << bytes << " bytes";
  }
}

TEST_F(FrameIo, EveryBitPatternSurvivesARoundTrip) {
  std::string bytes;
  for (std::uint32_t b : {0x7FC00001u, 0xFFBFFFFFu, 0x80000000u, 0x00000001u, 0x7F800000u, 0xFF800000u, 0x12345678u})
    for (int sh = 24; sh >= 0; sh -= 8) bytes.push_back(char(b >> sh));
  // The two trailing bytes make no whole value, so the written file must equal the patterns
  // without them.
  auto f = read_frame(put(bytes + "xy").c_str());
  ASSERT_TRUE(f);
  std::string out = p("out.fft");
  write_frame(std::move(*f), out.c_str());
  EXPECT_EQ(harness::read_file(out), bytes);
}

TEST_F(FrameIo, APipeGivesWhatTheSameBytesGiveFromAFile) {
  std::string bytes;
  for (int i = 0; i < 3 * 65536 + 7; i++) bytes.push_back(char(i * 131));
  auto from_file = read_frame(put(bytes).c_str());
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  std::thread w([&] {
    // Small writes, so the reader sees many short reads.
    for (std::size_t i = 0; i < bytes.size(); i += 1000)
      ASSERT_GT(write(p[1], bytes.data() + i, std::min<std::size_t>(1000, bytes.size() - i)), 0);
    close(p[1]);
  });
  auto from_pipe = read_frame_fd(p[0]);
  w.join();
  close(p[0]);
  ASSERT_TRUE(from_file && from_pipe);
  ASSERT_EQ(from_pipe->size(), from_file->size());
  // Compared by bits rather than as floats, so NaN patterns, which never compare equal, still
  // match.
  EXPECT_TRUE(std::equal(from_pipe->values().begin(), from_pipe->values().end(), from_file->values().begin(),
                         [](float a, float b) { return bits(a) == bits(b); }));
}

TEST_F(FrameIo, MissingOrUnreadableInputsAreNotFrames) {
  EXPECT_FALSE(read_frame(p("missing.fft").c_str()));
  EXPECT_FALSE(read_frame(dir_.c_str()));  // opens, but reading fails
}

TEST_F(FrameIo, AFailedWriteRemovesTheOutputAndFails) {
  std::string out = p("out.fft");
  // Runs in a child process. With a 1024-byte file-size limit and SIGXFSZ ignored, writing 4096
  // values fails with an error instead of a signal, and the program must exit with status 1.
  EXPECT_EXIT(
      {
        rlimit one_block;
        one_block.rlim_cur = one_block.rlim_max = 1024;
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &one_block);
        write_frame(Frame(4096), out.c_str());
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_FALSE(harness::exists(out));
}

TEST(BinMagnitude, SinglePrecisionSquaresThenADoubleRoot) {
  const float big = 18446744073709551616.0f;  // 2^64
  struct {
    float re, im;
    std::uint32_t want;
  } cases[] = {
      {3, 4, bits(5)},         {-3, -4, bits(5)},
      {0, 0, bits(0)},         {1, 1, 0x3FB504F3},
      {big, 0, 0x7F800000},    // the square overflows
      {1e-30f, 0, bits(0)},    // the square underflows
      {0, -7, bits(7)},
  };
  for (auto c : cases) EXPECT_EQ(bits(bin_magnitude(c.re, c.im)), c.want) << c.re << ", " << c.im;
}

TEST(BinWalk, PairsFromTwoOnAndALoneLastValue) {
  using Bin = std::tuple<std::size_t, float, float>;
  std::vector<float> v{10, 11, 12, 13, 14, 15, 16, 17};
  struct {
    std::size_t length;
    std::vector<Bin> want;
  } cases[] = {
      {0, {}},
      {1, {}},
      {2, {}},
      {3, {{2, 12, 0}}},
      {4, {{2, 12, 13}}},
      {5, {{2, 12, 13}, {4, 14, 0}}},
      {8, {{2, 12, 13}, {4, 14, 15}, {6, 16, 17}}},
  };
  for (auto& c : cases) {
    std::vector<Bin> got;
    // Only the first length values of v are seen. Indices 0 and 1 are skipped, then pairs start at
    // index 2; length 5 gives (2,12,13) and a lone (4,14,0).
    for_each_bin(std::span<const float>(v.data(), c.length),
                 [&](std::size_t k, float re, float im) { got.emplace_back(k, re, im); });
    EXPECT_EQ(got, c.want) << "length " << c.length;
  }
}

}  // namespace

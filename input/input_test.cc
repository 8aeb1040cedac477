/*
 * Reads frame files through read_frame and checks four things: big-endian decoding on any host,
 * counting only complete values, bit-exact round trips through write_frame, and that a pipe gives
 * what a file gives; missing or unreadable paths give no frame.
 */
#include "input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "testkit.h"
#include "write_frame.h"

using namespace frame;

namespace {

using testkit::bits;

class FrameIo : public testkit::TempDir {
 protected:
  // Every call overwrites the same in.fft, so a test that reads several inputs in turn reuses one
  // path.
  std::string put(const std::string& bytes) {
    testkit::write_file(p("in.fft"), bytes);
    return p("in.fft");
  }
};

TEST_F(FrameIo, LoadsBigEndianOnAnyHostAndWritesTheSameBytes) {
  // 0x3F800000 and 0xC0000000 are the IEEE single-precision bits of 1 and -2, stored most
  // significant byte first.
  std::string bytes("\x3F\x80\x00\x00\xC0\x00\x00\x00", 8);
  auto f = read_frame(put(bytes).c_str());
  ASSERT_TRUE(f);
  ASSERT_EQ(f->size(), 2);
  EXPECT_EQ((*f)[0], 1.0f);
  EXPECT_EQ((*f)[1], -2.0f);
  std::string out = p("out.fft");
  write_frame(std::move(*f), out.c_str());
  EXPECT_EQ(testkit::read_file(out), bytes);
}

TEST_F(FrameIo, LengthCountsCompleteValuesOnly) {
  // Trailing bytes are dropped: 3 bytes make no value, 10 make 2, and 4099 make 1024 with 3 bytes
  // left over.
  for (auto [bytes, length] : {std::pair{0, 0}, {3, 0}, {4, 1}, {10, 2}, {4099, 1024}}) {
    auto f = read_frame(put(std::string(std::size_t(bytes), '\x41')).c_str());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), length) << bytes << " bytes";
  }
}

TEST_F(FrameIo, EveryBitPatternSurvivesARoundTrip) {
  std::string bytes;
  // Quiet and signalling-style NaNs with payloads, negative zero, the smallest subnormal and both
  // infinities must all come back bit for bit; the appended "xy" is too short to be a value and is
  // absent from the output.
  for (std::uint32_t b : {0x7FC00001u, 0xFFBFFFFFu, 0x80000000u, 0x00000001u, 0x7F800000u, 0xFF800000u, 0x12345678u})
    for (int sh = 24; sh >= 0; sh -= 8) bytes.push_back(char(b >> sh));
  auto f = read_frame(put(bytes + "xy").c_str());
  ASSERT_TRUE(f);
  std::string out = p("out.fft");
  write_frame(std::move(*f), out.c_str());
  EXPECT_EQ(testkit::read_file(out), bytes);
}

TEST_F(FrameIo, APipeGivesWhatTheSameBytesGiveFromAFile) {
  std::string bytes;
  // 196615 bytes: more than one large read, with 3 bytes left over.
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
  // The pipe is opened by its /proc name, as a program given a path would open it, while the
  // writer thread is still writing.
  auto from_pipe = read_frame(("/proc/self/fd/" + std::to_string(p[0])).c_str());
  close(p[0]);
  w.join();
  ASSERT_TRUE(from_file && from_pipe);
  ASSERT_EQ(from_pipe->size(), from_file->size());
  EXPECT_TRUE(std::equal(from_pipe->values().begin(), from_pipe->values().end(), from_file->values().begin(),
                         [](float a, float b) { return bits(a) == bits(b); }));
}

TEST_F(FrameIo, MissingOrUnreadableInputsAreNotFrames) {
  EXPECT_FALSE(read_frame(p("missing.fft").c_str()));
  EXPECT_FALSE(read_frame(dir_.c_str()));  // opens, but reading fails
}

}  // namespace

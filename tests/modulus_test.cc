// modulus end to end, and the conventions every writing tool shares.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "testkit.h"

using namespace testkit;

namespace {

const float inf = std::numeric_limits<float>::infinity();

class Modulus : public TempDir {};

TEST_F(Modulus, TheWorkedExample) {
  // Sixteen bytes, four big-endian floats, written raw; the result is compared byte for byte.
  write_file(p("in.fft"), std::string("\xBF\xC0\x00\x00\x40\x00\x00\x00\x40\x40\x00\x00\xC0\x80\x00\x00", 16));
  auto r = run("modulus", {p("in.fft"), p("out.fft")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");  // a successful run prints nothing
  EXPECT_EQ(read_file(p("out.fft")),
            std::string("\x3F\xC0\x00\x00\x40\x00\x00\x00\x40\xA0\x00\x00\x00\x00\x00\x00", 16));
}

TEST_F(Modulus, ValuesByPosition) {
  // Its square, 2^128, is above the largest float, so the pair (2^64, 0) gives inf.
  const float big = 18446744073709551616.0f;  // 2^64
  // DC and Nyquist become absolute values. Each later pair (re, im) becomes sqrt(re² + im²)
  // followed by a zero. A lone last value of an odd-length file is an absolute value too: (3, 4)
  // then -5 gives 5, 0, 5.
  struct {
    const char* what;
    std::vector<float> in, want;
  } cases[] = {
      {"empty", {}, {}},
      {"one value", {-3}, {3}},
      {"DC and Nyquist only", {-0.0f, -7}, {0, 7}},
      {"bin (0, -7)", {1, 1, 0, -7}, {1, 1, 7, 0}},
      {"square overflows", {1, 1, big, 0}, {1, 1, inf, 0}},
      {"-inf", {-inf, 2}, {inf, 2}},
      {"odd length: lone value is a bin", {1, -2, -3}, {1, 2, 3}},
      {"odd length after a bin", {0, 0, 3, 4, -5}, {0, 0, 5, 0, 5}},
  };
  for (auto& c : cases) {
    write_file(p("in.fft"), be(c.in));
    auto r = run("modulus", {p("in.fft"), p("out.fft")});
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(bits_of(read_file(p("out.fft"))), bits_of(be(c.want))) << c.what;
  }
}

TEST_F(Modulus, ANaNStaysInItsOwnBin) {
  // The pair (NaN, 1) gives NaN and a zero; the next pair (3, 4) still gives 5.
  write_file(p("in.fft"), be({1, 1, NAN, 1, 3, 4}));
  run("modulus", {p("in.fft"), p("out.fft")});
  auto out = bits_of(read_file(p("out.fft")));
  ASSERT_EQ(out.size(), 6u);
  EXPECT_TRUE(std::isnan(std::bit_cast<float>(out[2])));
  EXPECT_EQ(out[3], 0u);
  EXPECT_EQ(out[4], bits(5));
}

TEST_F(Modulus, TrailingBytesAreDropped) {
  // One to three bytes past the last whole float are ignored; DC 3 and Nyquist 4 come back
  // unchanged.
  for (int extra = 1; extra <= 3; extra++) {
    write_file(p("in.fft"), be({3, 4}) + std::string(std::size_t(extra), '\x7f'));
    EXPECT_EQ(run("modulus", {p("in.fft"), p("out.fft")}).status, 0);
    EXPECT_EQ(read_file(p("out.fft")), be({3, 4}));
  }
}

TEST_F(Modulus, SamePathInAndOutIsReplacedByItsMagnitudes) {
  write_file(p("f.fft"), be({-1, 2, 3, 4}));
  EXPECT_EQ(run("modulus", {p("f.fft"), p("f.fft")}).status, 0);
  EXPECT_EQ(read_file(p("f.fft")), be({1, 2, 5, 0}));
}

TEST_F(Modulus, AFailedRewriteOfTheInputLeavesItWhole) {
  // 512 pairs of (-3, 4), 4,096 bytes: DC -3 becomes 3, Nyquist 4 stays 4, and each of the 511
  // bins becomes (5, 0).
  std::vector<float> in, want{3, 4};
  for (int i = 0; i < 512; i++) in.insert(in.end(), {-3, 4});
  for (int i = 1; i < 512; i++) want.insert(want.end(), {5, 0});
  write_file(p("f.fft"), be(in));
  chmod(p("f.fft").c_str(), 0640);
  // SIGXFSZ is ignored, and stays ignored across exec, so a write past the one-block file size
  // limit fails with an error instead of ending the process; modulus must report it and leave the
  // input as it was.
  auto r = sh("trap '' XFSZ; ulimit -f 1; exec modulus " + p("f.fft") + " " + p("f.fft"));
  EXPECT_EQ(r.out, "Can't write output file " + p("f.fft") + "\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(read_file(p("f.fft")) == be(in));

  // And when it succeeds, the file keeps its permissions and nothing else
  // is left in the directory.
  EXPECT_EQ(run("modulus", {p("f.fft"), p("f.fft")}).status, 0);
  EXPECT_TRUE(read_file(p("f.fft")) == be(want));
  struct stat st;
  ASSERT_EQ(stat(p("f.fft").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(sh("ls " + dir_).out, "f.fft\n");
}

TEST_F(Modulus, StreamedAndWholeFramesAgree) {
  // Over two 1 MiB pieces and an odd tail: a plain output is made piece by
  // piece, one behind a symbolic link or with a second name from a frame
  // held whole; both must give the same bytes, bins at piece edges included.
  std::vector<float> v;
  // 524,291 values: two pieces of 262,144 floats and three more, the last one lone.
  for (int i = 0; i < 2 * 262144 + 3; i++) v.push_back(float(i % 1013) * 0.37f - 150.0f);
  write_file(p("in.fft"), be(v));
  ASSERT_EQ(run("modulus", {p("in.fft"), p("plain.fft")}).status, 0);
  write_file(p("target.fft"), "");
  ASSERT_EQ(symlink(p("target.fft").c_str(), p("link.fft").c_str()), 0);
  ASSERT_EQ(run("modulus", {p("in.fft"), p("link.fft")}).status, 0);
  write_file(p("named.fft"), "");
  // A hard link: the result must show under other-name.fft as well, so named.fft has to be
  // rewritten in its own file, not replaced by a new one.
  ASSERT_EQ(link(p("named.fft").c_str(), p("other-name.fft").c_str()), 0);
  ASSERT_EQ(run("modulus", {p("in.fft"), p("named.fft")}).status, 0);

  std::string plain = read_file(p("plain.fft"));
  ASSERT_EQ(plain.size(), v.size() * 4);
  EXPECT_TRUE(plain == read_file(p("target.fft")));
  EXPECT_TRUE(plain == read_file(p("other-name.fft")));  // the same file, both names
  auto out = bits_of(plain);
  // Bins on both sides of each piece edge, at 262,144 and 524,288 values in.
  for (std::size_t k : {2ul, 262142ul, 262144ul, 524286ul, 524288ul}) {
    // The expected bits come from float squares, imaginary first, a double root and a narrowing
    // back to float.
    EXPECT_EQ(out[k], bits(std::sqrt(double(v[k + 1] * v[k + 1] + v[k] * v[k])))) << k;
    EXPECT_EQ(out[k + 1], 0u) << k;
  }
  EXPECT_EQ(out[524290], bits(std::fabs(v[524290])));  // the lone last value
}

TEST_F(Modulus, APipeReadsAsTheSameBytesFromAFile) {
  std::vector<float> v;
  // 100,001 values make 400,004 bytes. The pipe gets one extra byte, which is dropped, so both
  // outputs match.
  for (int i = 0; i < 100001; i++) v.push_back(float(i % 97) - 40.5f);
  write_file(p("in.fft"), be(v));
  run("modulus", {p("in.fft"), p("file.out")});
  auto r = run("modulus", {"/dev/stdin", p("pipe.out")}, be(v) + "z");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(p("pipe.out")), read_file(p("file.out")));
  EXPECT_EQ(read_file(p("pipe.out")).size(), 400004u);
}

}  // namespace

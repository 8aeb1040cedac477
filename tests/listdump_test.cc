// listdump end to end: the list text, its name, pipes, failed writes (the
// bad-input table has its usage, skipped paths and unreadable inputs).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

#include "testkit.h"

using namespace testkit;

namespace {

std::string f(float v) {
  char s[64];
  std::snprintf(s, sizeof s, "%f", double(v));
  return s;
}

// 1, 2, ..., n
std::vector<float> count_to(int n) {
  std::vector<float> v;
  for (int i = 1; i <= n; i++) v.push_back(float(i));
  return v;
}

// The temporary directory's own name holds a '.', so paths are given
// relative to it: the name and the 'm' test see only what the case says.
class Listdump : public TempDir {
 protected:
  Result in_dir(const std::string& args) { return sh("cd " + dir_ + " && exec listdump " + args); }
};

TEST_F(Listdump, ValuesAndLinesByCount) {
  const std::string h = "tone = {1.000000, \n";
  const std::string by_pairs[] = {
      "",                                                 // 0 or 1 values
      h,                                                  // 2 or 3
      h,                                                  // 4 or 5
      h + "3.000000, \n",                                 // 6 or 7
      h + "3.000000}\n ",                                 // 8 or 9
      h + "3.000000, \n5.000000, \n",                     // 10 or 11
      h + "3.000000, \n5.000000}\n ",                     // 12 or 13
  };
  for (int n = 0; n <= 13; n++) {
    for (int extra = 0; extra <= 3; extra += 3) {  // a partial value is not counted
      write_file(p("tone.fft"), be(count_to(n)) + std::string(std::size_t(extra), '\x41'));
      auto r = in_dir("tone.fft");
      EXPECT_EQ(r.out, by_pairs[n / 2]) << n << " values, " << extra << " more bytes";
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 0);
    }
  }
}

TEST_F(Listdump, AFrameOf512ValuesLists128) {
  std::vector<float> v;
  for (int k = 0; k < 512; k++) v.push_back(float(k) + 0.25f);
  std::string want = "tone = {0.250000, \n";
  for (int k = 2; k < 254; k += 2) want += f(v[k]) + ", \n";
  want += "254.250000}\n ";
  write_file(p("tone.fft"), be(v));
  auto r = in_dir("tone.fft");
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 128);
  EXPECT_EQ(r.status, 0);
}

TEST_F(Listdump, PrintsAsPercentFOfTheWidenedValue) {
  const float inf = std::numeric_limits<float>::infinity();
  const float vals[] = {
      -0.0f, 1.0f / 128, 3.0f / 128, -5.0f / 128,  // exact ties at the seventh digit
      4.9999994e-7f, 5.0000006e-7f, 1e-7f, FLT_TRUE_MIN, 0.1f, -2.5f, 16777217.0f, 123456.789f,
      FLT_MAX, -FLT_MAX, inf, -inf, NAN, -NAN,
  };
  const std::size_t n = std::size(vals);
  std::vector<float> v(4 * n, 9.0f);  // M = 2n: the last value printed closes
  std::string want = "x = {";
  for (std::size_t j = 0; j < n; j++) {
    v[2 * j] = vals[j];
    want += f(vals[j]) + (j + 1 < n ? ", \n" : "}\n ");
  }
  write_file(p("x.fft"), be(v));
  EXPECT_EQ(in_dir("x.fft").out, want);
}

TEST_F(Listdump, ListNameIsThePathCutAtItsFirstDot) {
  ASSERT_EQ(sh("cd " + dir_ + " && mkdir set.b sub").status, 0);
  const std::string body = " = {1.000000, \n3.000000}\n ";
  struct {
    const char* file;  // written in the temporary directory
    const char* arg;   // as given, from `cwd`
    const char* cwd;
    const char* name;
  } cases[] = {
      {"tone.fft", "tone.fft", ".", "tone"},
      {"tone.MAT", "tone.MAT", ".", "tone"},
      {"tone.", "tone.", ".", "tone"},
      {"set.b/tone.fft", "set.b/tone.fft", ".", "set"},
      {"tone.fft", "./tone.fft", ".", ""},
      {"tone.mat", "../tone.mat", "sub", ""},
      {"tone", "tone", ".", "tone"},
      {"sub/tone", "sub/tone", ".", "sub/tone"},
  };
  for (auto& c : cases) {
    write_file(p(c.file), be(count_to(8)));
    auto r = sh("cd " + dir_ + "/" + c.cwd + " && exec listdump " + c.arg);
    EXPECT_EQ(r.out, c.name + body) << c.arg;
    EXPECT_EQ(r.status, 0) << c.arg;
  }
}

TEST_F(Listdump, APipeListsAsTheSameBytesFromAFile) {
  // Over a megabyte of text, so it is written in more than one piece.
  std::vector<float> v;
  for (int i = 0; i < 1000003; i++) v.push_back(float(i % 1013) * 0.37f - 150.0f);
  write_file(p("big"), be(v) + "zz");
  auto file = in_dir("big");
  auto pipe = run("listdump", {"/dev/stdin"}, be(v) + "zz");
  ASSERT_GT(file.out.size(), 1u << 21);
  EXPECT_EQ(pipe.out, "/dev/stdin" + file.out.substr(3));
  EXPECT_EQ(pipe.status, 0);
  EXPECT_EQ(file.out.substr(file.out.size() - 3), ", \n");  // M = 500001 is odd

  EXPECT_EQ(in_dir("/dev/stdin < big").out, pipe.out);
}

TEST_F(Listdump, AFailedWriteToStandardOutputIsReported) {
  for (int n : {8, 1000000}) {
    auto r = run("listdump", {"/dev/stdin"}, be(count_to(n)), "/dev/full");
    EXPECT_EQ(r.err, "Can't write standard output\n") << n;
    EXPECT_EQ(r.status, 1) << n;
  }
  // Nothing to write is no failure.
  auto r = run("listdump", {"/dev/stdin"}, be(count_to(1)), "/dev/full");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

}  // namespace

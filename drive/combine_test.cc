#include "combine.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "testkit.h"

using namespace frame;

namespace {

// A rule whose sums tell the order of the inputs: each halves the sum of
// those before it and adds its own values, the second of a bin doubled.
const Fold halving{
    [](float sum, float v) { return sum * 0.5f + v; },
    [](Bins sums, Pairs in) {
      for (std::size_t i = 0; i < in.size(); i++) {
        sums.re[i] = sums.re[i] * 0.5f + in.value(2 * i);
        sums.im[i] = sums.im[i] * 0.5f + 2.0f * in.value(2 * i + 1);
      }
    },
    [](float sum, int count) { return sum - float(count); },
    [](Bins sums, int count) {
      for (std::size_t i = 0; i < sums.size(); i++) {
        sums.re[i] -= float(count);
        sums.im[i] += float(count);
      }
    },
};

// Inputs that each grow by a value the first time `growing` folds a DC
// value, as if written to while read.
std::vector<std::string>* to_grow = nullptr;
const Fold growing{
    [](float sum, float v) {
      for (std::string& path : to_grow ? *to_grow : std::vector<std::string>{})
        std::ofstream(path, std::ios::binary | std::ios::app) << testkit::be({1.0f});
      to_grow = nullptr;
      return halving.fold_edge(sum, v);
    },
    halving.fold_bins, halving.finish_edge, halving.finish_bins};

// The same as plain loops over whole frames: what every route must give.
std::vector<float> reference(const std::vector<std::vector<float>>& in) {
  std::vector<float> out(in[0].size());
  for (std::size_t k = 0; k < out.size(); k++) {
    bool second = k % 2 == 1 && k > 1;  // a bin's second value
    for (auto& v : in) out[k] = out[k] * 0.5f + (second ? 2.0f * v[k] : v[k]);
    out[k] += second ? float(in.size()) : -float(in.size());
  }
  return out;
}

// Descriptors open now, counted apart from the code under test.
std::size_t held() {
  std::size_t n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (readdir(d)) n++;
  closedir(d);
  return n - 3;
}

// The soft descriptor limit set for a test, and put back afterwards.
class Limit {
 public:
  explicit Limit(std::size_t soft) {
    getrlimit(RLIMIT_NOFILE, &old_);
    rlimit r = old_;
    r.rlim_cur = soft;
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &r), 0);
  }
  ~Limit() { setrlimit(RLIMIT_NOFILE, &old_); }

 private:
  rlimit old_;
};

class Combine : public testkit::TempDir {
 protected:
  // `count` inputs of `values` values each, of every size and sign.
  void make(std::size_t count, std::size_t values) {
    unsigned seed = 1;
    for (std::size_t i = 0; i < count; i++) {
      std::vector<float> v(values);
      for (float& x : v) x = float(int((seed = seed * 1103515245 + 12345) >> 8) % 2001 - 1000) / 7.0f;
      in_.push_back(v);
      paths_.push_back(p("in" + std::to_string(i)));
      testkit::write_file(paths_.back(), testkit::be(v));
    }
  }
  // Folds the inputs into `out` and tells whether they were folded in
  // pieces, all together.
  bool fold_into(const std::string& out, const Fold& rule = halving) {
    std::vector<char*> args;
    for (auto& path : paths_) args.push_back(path.data());
    int told = 0;
    Route r = combine(args, out.c_str(), rule, [&](int n) { told = n; });
    EXPECT_EQ(told, int(paths_.size()));
    return r == Route::pieces;
  }
  std::vector<std::vector<float>> in_;
  std::vector<std::string> paths_;
};

TEST_F(Combine, TogetherWithinTheDescriptorLimitOneAfterAnotherBeyond) {
  // An odd length, of several pieces both together (each core takes a few)
  // and one after another.
  make(12, 300001);
  auto want = testkit::be(reference(in_));
  std::size_t now = held();
  struct {
    std::size_t limit;
    bool together;
  } cases[] = {{now + 12 + 10, true}, {now + 12, false}, {now + 6, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.limit - now);
    Limit limit(c.limit);
    EXPECT_EQ(fold_into(p("out")), c.together);
    EXPECT_TRUE(testkit::read_file(p("out")) == want);
  }
}

TEST_F(Combine, TogetherIntoAnOutputNotReplacedHeldWhole) {
  make(3, 300001);
  testkit::write_file(p("out"), "two names");
  ASSERT_EQ(link(p("out").c_str(), p("out2").c_str()), 0);  // written in place
  EXPECT_TRUE(fold_into(p("out")));
  EXPECT_TRUE(testkit::read_file(p("out2")) == testkit::be(reference(in_)));
}

TEST_F(Combine, InputsThatChangeWhileFoldedTogetherAreFoldedAgainOneAfterAnother) {
  make(3, 300001);
  testkit::write_file(p("in-place"), "two names");
  ASSERT_EQ(link(p("in-place").c_str(), p("in-place2").c_str()), 0);
  for (auto& v : in_) v.push_back(1.0f);
  auto want = testkit::be(reference(in_));
  for (const char* out : {"out", "in-place"}) {
    SCOPED_TRACE(out);
    to_grow = &paths_;
    EXPECT_FALSE(fold_into(p(out), growing));
    EXPECT_TRUE(testkit::read_file(p(out)) == want);
    for (std::string& path : paths_) truncate(path.c_str(), 300001 * 4);
  }
}

TEST_F(Combine, DescriptorsLeftAreTheLimitLessThoseHeld) {
  Limit limit(held() + 10);
  EXPECT_EQ(descriptors_left(), 10u);
  int fd = dup(0);
  EXPECT_EQ(descriptors_left(), 9u);
  close(fd);
}

}  // namespace

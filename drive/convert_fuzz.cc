// Fuzz: the routes of a conversion give one result. The same bytes are
// converted given by name (every core at once), read from a pipe (a slice
// ahead), and into a file of two names and through a descriptor (held whole,
// in two halves when large); two frames are converted together by name and
// from pipes, and folded by name and with a pipe. Each output must be what
// the rule gives on the whole frame in memory. The first byte picks the
// frame's length: the rest of the input as it stands, or near where pieces,
// slices and halves meet, the second byte saying how near and how many
// trailing bytes follow, and the rest repeated to fill the frame. The files
// are in a directory of this process's own.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "walk.h"
#include "byteorder.h"
#include "convert.h"
#include "files.h"
#include "fuzz.h"
#include "io.h"
#include "sizes.h"
#include "combine.h"

namespace {

// Rules under which a bin taken for the DC and Nyquist values, or a piece
// placed or read at another offset, changes the output.
float negate(float v) { return -v; }
void negate_all(std::span<float> levels) {
  for (float& v : levels) v = -v;
}
const frame::Rule rule{negate, negate_all};

float less(float a, float b) { return a - b; }
void less_all(std::span<float> a, std::span<const float> b) {
  for (std::size_t i = 0; i < a.size(); i++) a[i] -= b[i];
}
const frame::Rule2 rule2{less, less_all};

float add(float sum, float v) { return sum + v; }
void add_crossed(frame::Bins sums, frame::Pairs in) {
  for (std::size_t i = 0; i < sums.size(); i++) {
    sums.re[i] += in.value(2 * i + 1);
    sums.im[i] += in.value(2 * i);
  }
}
float mean(float sum, int count) { return sum / float(count); }
void finish_bins(frame::Bins sums, int count) {
  for (std::size_t i = 0; i < sums.size(); i++) {
    sums.re[i] /= float(count);
    sums.im[i] -= sums.re[i];
  }
}
const frame::Fold fold{add, add_crossed, mean, finish_bins};

// Fills `bytes` with a frame of `length` values and `trailing` more bytes:
// the bytes of `pattern` repeated from its `from`th on.
void repeat(std::string& bytes, std::string_view pattern, std::size_t from, std::size_t length, std::size_t trailing) {
  bytes.assign(4 * length + trailing, '\x3f');
  for (std::size_t i = 0; !pattern.empty() && i < bytes.size(); i++) bytes[i] = pattern[(from + i) % pattern.size()];
}

// The complete values of frame bytes, as words in the file's order.
void words_of(std::vector<std::uint32_t>& w, const std::string& bytes) {
  w.resize(bytes.size() / 4);
  if (!w.empty()) std::memcpy(w.data(), bytes.data(), w.size() * 4);
}

// Where pieces, slices and halves meet, in values. (Frames loaded in two
// halves, of 16 MiB, take seconds a run here: the bad-input table has them.)
const std::size_t edges[] = {
    frame::ahead_piece / 4,      // a pipe's first slice
    2 * frame::ahead_piece / 4,  // its second
    frame::core_piece / 4 / 2,   // a piece of each of two files
    frame::convert_halves_min,   // a frame held whole converted in two halves
};

// This process's directory, removed on exit.
const std::string& dir() {
  static const std::string* d = [] {
    const char* tmp = std::getenv("TMPDIR");
    auto* t = new std::string(std::string(tmp && *tmp ? tmp : "/tmp") + "/drive_fuzzXXXXXX");  // outlives exit
    FUZZ_CHECK(mkdtemp(t->data()));
    std::atexit([] { std::filesystem::remove_all(dir()); });
    return t;
  }();
  return *d;
}

std::string at(const char* name) { return dir() + "/" + name; }

// The signal dispositions libFuzzer set, which an output's clean-up takes
// over once something is pending: given back after each run of the drivers.
struct Dispositions {
  struct sigaction old[NSIG];
  Dispositions() {
    for (int s = 1; s < NSIG; s++) sigaction(s, nullptr, &old[s]);
  }
  void restore() {
    for (int s = 1; s < NSIG; s++)
      if (s != SIGKILL && s != SIGSTOP) sigaction(s, &old[s], nullptr);
  }
};

// Runs f on paths naming pipes that are fed `inputs` meanwhile.
void through_pipes(const std::vector<std::string*>& inputs, const std::function<void(std::vector<std::string>&)>& f) {
  std::vector<std::string> paths;
  std::vector<int> readers;
  std::vector<std::jthread> feeders;
  for (std::string* bytes : inputs) {
    int p[2];
    FUZZ_CHECK(pipe2(p, O_CLOEXEC) == 0);
    readers.push_back(p[0]);
    paths.push_back("/dev/fd/" + std::to_string(p[0]));
    feeders.emplace_back([bytes, w = p[1]] {
      FUZZ_CHECK(frame::write_all(w, bytes->data(), bytes->size()));
      close(w);
    });
  }
  f(paths);
  for (int r : readers) close(r);
}

// The file holds the words `want`, any NaN matching any NaN.
bool holds(const std::string& path, std::span<const std::uint32_t> want) {
  static std::vector<std::uint32_t> got;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  got.resize(want.size() + 1);
  ssize_t n = frame::read_all(fd, got.data(), got.size() * 4);
  close(fd);
  if (n != ssize_t(want.size() * 4)) return false;
  for (std::size_t k = 0; k < want.size(); k++)
    if (got[k] != want[k] && !testkit::same(frame::from_file(got[k]), frame::from_file(want[k]))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Kept from run to run, so that large frames cost no fresh memory each.
  static std::string a, b;
  static std::vector<std::uint32_t> want, want2, wb, sums_words;
  static std::vector<float> sums_re, sums_im;
  static Dispositions libfuzzer;
  static bool made = [] {
    testkit::write_file(at("two"), "");
    return link(at("two").c_str(), at("two-too").c_str()) == 0;
  }();
  FUZZ_CHECK(made);
  if (size < 2) return 0;
  std::string_view pattern(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::size_t pick = data[0] % 16, near = data[1] % 32, trailing = data[1] / 32 % 4;
  std::size_t length = pick < std::size(edges) ? edges[pick] + near - 16 : pattern.size() / 4;
  if (pick >= std::size(edges)) trailing = pattern.size() % 4;
  repeat(a, pattern, 0, length, trailing);
  repeat(b, pattern, 1, length, trailing);
  testkit::write_file(at("a"), a);
  testkit::write_file(at("b"), b);
  std::string out = at("out");

  // One input: by name, from a pipe, in place, through a descriptor.
  words_of(want, a);
  frame::apply(rule, 0, want);
  frame::convert(at("a").c_str(), out.c_str(), rule);
  FUZZ_CHECK(holds(out, want));
  through_pipes({&a}, [&](auto& p) { frame::convert(p[0].c_str(), out.c_str(), rule); });
  FUZZ_CHECK(holds(out, want));
  frame::convert(at("a").c_str(), at("two").c_str(), rule);
  libfuzzer.restore();
  FUZZ_CHECK(holds(at("two-too"), want));
  int fd = open(at("fd").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FUZZ_CHECK(fd >= 0);
  frame::convert(at("a").c_str(), ("/dev/fd/" + std::to_string(fd)).c_str(), rule);
  close(fd);
  FUZZ_CHECK(holds(at("fd"), want));

  // Two inputs, by name and from pipes.
  words_of(want2, a);
  words_of(wb, b);
  frame::apply(rule2, 0, want2, wb);
  frame::convert(at("a").c_str(), at("b").c_str(), out.c_str(), rule2);
  FUZZ_CHECK(holds(out, want2));
  through_pipes({&a, &b}, [&](auto& p) { frame::convert(p[0].c_str(), p[1].c_str(), out.c_str(), rule2); });
  FUZZ_CHECK(holds(out, want2));

  // Both folded, by name (together) and with a pipe first (one by one).
  words_of(want, a);
  sums_re.assign((length + 1) / 2, 0.0f);
  sums_im.assign(sums_re.size(), 0.0f);
  frame::Bins sums{sums_re, sums_im};
  frame::fold(fold, 0, want, sums);
  frame::fold(fold, 0, wb, sums);
  frame::finish(fold, 2, 0, sums);
  sums_words.resize(length);
  frame::join(sums, sums_words);
  std::string names[] = {at("a"), at("b")};
  char* by_name[] = {names[0].data(), names[1].data()};
  frame::combine(by_name, out.c_str(), fold, [](int) {});
  FUZZ_CHECK(holds(out, sums_words));
  through_pipes({&a}, [&](auto& p) {
    char* with_pipe[] = {p[0].data(), names[1].data()};
    frame::combine(with_pipe, out.c_str(), fold, [](int) {});
  });
  FUZZ_CHECK(holds(out, sums_words));
  libfuzzer.restore();
  return 0;
}

// What the fuzz targets share: scratch files on tmpfs, a program's main
// called in-process with its standard output caught, frame bytes as values.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What must hold; a failure aborts, and libFuzzer keeps the input.
#define FUZZ_CHECK(c) \
  ((c) ? (void)0 : (std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #c), std::abort()))

namespace fuzz {

// This process's scratch directory, under $FUZZ_SCRATCH or /dev/shm, removed
// at exit. Never freed: the exit handler still needs it.
inline const std::string& dir() {
  static const std::string* d = [] {
    const char* base = std::getenv("FUZZ_SCRATCH");
    auto* s = new std::string(std::string(base ? base : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                              "/fuzzXXXXXX");
    FUZZ_CHECK(mkdtemp(s->data()));
    std::atexit([] { std::filesystem::remove_all(dir()); });
    return s;
  }();
  return *d;
}

inline std::string path(std::string_view name) { return dir() + "/" + std::string(name); }

inline void put(const std::string& p, std::string_view bytes) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  FUZZ_CHECK(f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fclose(f) == 0);
}

inline std::string get(const std::string& p) {
  std::string s;
  if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

inline std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The same bits, or both NaN: which NaN an operation on NaNs gives depends on
// the order the compiler picked for its operands.
inline bool same(float a, float b) { return bits(a) == bits(b) || (a != a && b != b); }

// The complete big-endian values of `bytes`; trailing bytes form none.
inline std::vector<float> values(std::string_view bytes) {
  std::vector<float> v(bytes.size() / 4);
  for (std::size_t i = 0; i < v.size(); i++) {
    std::uint32_t w = 0;
    for (std::size_t j = 0; j < 4; j++) w = w << 8 | std::uint8_t(bytes[4 * i + j]);
    v[i] = std::bit_cast<float>(w);
  }
  return v;
}

// An output reached through a symbolic link: a program then holds its
// frames whole instead of streaming them, and must write the same bytes.
inline std::string linked_output() {
  std::string target = path("target.fft"), link = path("link.fft");
  put(target, "");
  if (access(link.c_str(), F_OK) != 0) FUZZ_CHECK(symlink(target.c_str(), link.c_str()) == 0);
  return link;
}

struct Run {
  int status;
  std::string out;  // standard output
};

// Calls a program's main in-process with standard output caught in a file.
// Descriptors it leaves open (a program that ends next need not close them)
// are closed, so none pile up over the iterations.
inline Run call(int (*main)(int, char**), std::vector<std::string> args) {
  constexpr int watched = 64;
  bool was_open[watched];
  for (int fd = 0; fd < watched; fd++) was_open[fd] = fcntl(fd, F_GETFD) != -1;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::string caught = path("stdout");
  std::fflush(stdout);
  int saved = dup(1), fd = open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  FUZZ_CHECK(saved >= 0 && fd >= 0 && dup2(fd, 1) == 1 && close(fd) == 0);
  Run r{main(int(args.size()), argv.data()), {}};
  std::fflush(stdout);
  FUZZ_CHECK(dup2(saved, 1) == 1 && close(saved) == 0);
  for (int fd = 0; fd < watched; fd++)
    if (!was_open[fd] && fcntl(fd, F_GETFD) != -1) close(fd);
  r.out = get(caught);
  return r;
}

}  // namespace fuzz

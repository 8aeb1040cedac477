// Fuzz: listdump, run in-process on any file name and bytes. A path whose
// first '.' is followed by 'm' lists nothing. Otherwise, with M half the
// value count, it prints ceil(M / 2) lines, elements 0, 2, 4, ... each as
// "%f" of the widened value, which reads back as that value; the first line
// carries the path cut at its first '.', and only an even M >= 4 closes the
// brace.
#include <algorithm>
#include <cstring>

#include "frame.h"
#include "fuzz.h"

#define main listdump_main
#include "listdump.cc"
#undef main

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // One path component from the input: no '/' or NUL, never "." or "..".
  std::size_t len = std::min<std::size_t>(data[0], size - 1);
  std::string name(reinterpret_cast<const char*>(data) + 1, len);
  std::replace_if(name.begin(), name.end(), [](char c) { return c == '/' || c == '\0'; }, '_');
  if (name.empty() || name == "." || name == "..") name += "_";
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1 + len, size - 1 - len);
  std::string path = fuzz::path(name);
  fuzz::put(path, bytes);
  auto r = fuzz::call(listdump_main, {"listdump", path});
  std::remove(path.c_str());  // names vary: leave none behind
  FUZZ_CHECK(r.status == 0);

  std::size_t dot = path.find('.');
  auto v = fuzz::values(bytes);
  std::size_t m = v.size() / 2, lines = (m + 1) / 2;
  if ((dot != std::string::npos && path[dot + 1] == 'm') || lines == 0) {
    FUZZ_CHECK(r.out.empty());
    return 0;
  }
  std::string list = path.substr(0, dot);
  FUZZ_CHECK(r.out.starts_with(list + " = {"));
  FUZZ_CHECK(std::size_t(std::count(r.out.begin(), r.out.end(), '\n')) ==
             lines + std::size_t(std::count(list.begin(), list.end(), '\n')));
  const char* s = r.out.c_str() + list.size() + 4;
  for (std::size_t j = 0; j < lines; j++) {
    double x = v[2 * j];
    char want[64];
    int w = std::snprintf(want, sizeof want, "%f", x);
    char* end;
    double back = std::strtod(s, &end);
    FUZZ_CHECK(end == s + w && std::strncmp(s, want, std::size_t(w)) == 0);
    FUZZ_CHECK(std::isnan(x) ? std::isnan(back) : back == x || std::fabs(back - x) <= 1e-6);
    bool closes = j + 1 == lines && m % 2 == 0 && m >= 4;
    FUZZ_CHECK(std::strncmp(end, closes ? "}\n " : ", \n", 3) == 0);
    s = end + 3;
  }
  FUZZ_CHECK(s == r.out.c_str() + r.out.size());
  return 0;
}

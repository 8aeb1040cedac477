// Fuzz: listdump's name and list for any path and bytes. A path whose
// first '.' is followed by 'm' lists nothing; any other is named by what
// comes before its first '.'. With M half the value count, the list has
// ceil(M / 2) lines, elements 0, 2, 4, ... each exactly as "%f" of the
// widened value prints it; the first line carries the name, and only an
// even M >= 4 closes the brace.
#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz.h"
#include "listdump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // A path from the input, as a C string holds it: no NUL.
  std::size_t len = std::min<std::size_t>(data[0], size - 1);
  std::string path(reinterpret_cast<const char*>(data) + 1, len);
  std::replace(path.begin(), path.end(), '\0', '_');
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1 + len, size - 1 - len);

  auto name = listdump::name(path.c_str());
  std::size_t dot = path.find('.');
  if (dot != std::string::npos && path[dot + 1] == 'm') {
    FUZZ_CHECK(!name);
    return 0;
  }
  std::string list = path.substr(0, dot);
  FUZZ_CHECK(name && *name == list);

  auto v = testkit::values(bytes);
  std::size_t m = v.size() / 2, lines = (m + 1) / 2;
  std::vector<char> text;
  listdump::list(*name, v, [&](std::string_view t) { text.insert(text.end(), t.begin(), t.end()); });
  std::string_view out(text.data(), text.size());
  if (lines == 0) {
    FUZZ_CHECK(out.empty());
    return 0;
  }
  FUZZ_CHECK(out.starts_with(list + " = {"));
  FUZZ_CHECK(std::size_t(std::count(out.begin(), out.end(), '\n')) ==
             lines + std::size_t(std::count(list.begin(), list.end(), '\n')));
  const char* s = out.data() + list.size() + 4;
  for (std::size_t j = 0; j < lines; j++) {
    double x = v[2 * j];
    char want[64];
    int w = std::snprintf(want, sizeof want, "%f", x);
    FUZZ_CHECK(std::size_t(out.data() + out.size() - s) >= std::size_t(w) + 3 &&
               std::strncmp(s, want, std::size_t(w)) == 0);
    const char* end = s + w;
    bool closes = j + 1 == lines && m % 2 == 0 && m >= 4;
    FUZZ_CHECK(std::strncmp(end, closes ? "}\n " : ", \n", 3) == 0);
    s = end + 3;
  }
  FUZZ_CHECK(s == out.data() + out.size());
  return 0;
}

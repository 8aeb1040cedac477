// With M half the value count, elements 0, 2, 4, ... below M are listed;
// only a last element at M - 2 closes the brace, so odd M and M = 2 end on
// ", \n".
#include "listdump.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace listdump {

namespace {

// "%f" of the value widened to double: the same digits as printf, at a
// fraction of its cost over millions of lines.
void put_value(std::string& out, float v, const char* tail) {
  char s[64];  // the widest float, -FLT_MAX, takes 47
  out.append(s, std::size_t(std::to_chars(s, s + sizeof s, double(v), std::chars_format::fixed, 6).ptr - s));
  out += tail;
}

}  // namespace

std::optional<std::string> name(const char* path) {
  const char* dot = std::strchr(path, '.');
  if (dot && dot[1] == 'm') return std::nullopt;
  return std::string(path, dot ? dot : path + std::strlen(path));
}

void list(std::string_view name, std::span<const float> values,
          const std::function<void(std::string_view)>& put) {
  const std::size_t m = values.size() / 2;
  std::string out;
  // A MiB of text at a time, or the whole list when shorter: a value takes
  // at most 50 characters with its tail.
  out.reserve(std::min<std::size_t>(1 << 20, (m + 1) / 2 * 50) + name.size() + 64);
  for (std::size_t i = 0; i < m; i += 2) {
    if (i == 0) {
      out += name;
      out += " = {";
      put_value(out, values[i], ", \n");
    } else if (i + 2 == m) {
      put_value(out, values[i], "}\n ");
    } else {
      put_value(out, values[i], ", \n");
    }
    if (out.size() >= 1 << 20) {
      put(out);
      out.clear();
    }
  }
  put(out);
}

}  // namespace listdump

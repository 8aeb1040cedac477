/*
 * Copies every extended attribute of a named file onto an open descriptor, then strips from the
 * descriptor any attribute the source lacks. A list helper asks the xattr call for the list's size
 * with a null buffer, reads into a buffer of that size, and starts again if the list grew in
 * between. carry_attributes uses it for both files, and the same size-then-read loop for each
 * value.
 */
#include "attributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace frame {

namespace {

// The names a list call of the xattr family gives; nothing, with errno,
// when it fails.
template <class List>
std::optional<std::vector<std::string>> attribute_names(List list) {
  for (;;) {
    ssize_t n = list(nullptr, 0);
    if (n < 0) return std::nullopt;
    std::string buf(std::size_t(n), '\0');
    ssize_t got = list(buf.data(), buf.size());
    if (got < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (got < 0) return std::nullopt;
    std::vector<std::string> names;
    // The buffer holds names each ended by a NUL. Stepping by a name's length plus one,
    // "user.a\0security.b\0" (got 18) gives user.a at 0 and security.b at 7.
    for (std::size_t at = 0; at < std::size_t(got); at += names.back().size() + 1) names.emplace_back(buf.c_str() + at);
    return names;
  }
}

}  // namespace

bool carry_attributes(const char* from, int to) {
  auto names = attribute_names([&](char* b, std::size_t n) { return listxattr(from, b, n); });
  if (!names) return errno == ENOTSUP;  // a file system without them
  for (const std::string& name : *names) {
    std::string value;
    for (;;) {
      ssize_t n = getxattr(from, name.c_str(), nullptr, 0);
      if (n < 0) return false;
      value.resize(std::size_t(n));
      ssize_t got = getxattr(from, name.c_str(), value.data(), value.size());
      if (got >= 0) {
        value.resize(std::size_t(got));
        break;
      }
      // A value that grew between sizing and reading gives ERANGE and is read again; any other
      // error stops the carry.
      if (errno != ERANGE) return false;
    }
    if (fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  // Listed after every copy, so the target's list includes the names just set; those are in names
  // and are kept.
  auto own = attribute_names([&](char* b, std::size_t n) { return flistxattr(to, b, n); });
  if (!own) return false;
  for (const std::string& name : *own)
    if (std::find(names->begin(), names->end(), name) == names->end() && fremovexattr(to, name.c_str()) != 0)
      return false;
  return true;
}

}  // namespace frame

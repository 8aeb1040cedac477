// A path's directory and last name.
#pragma once

#include <string>

namespace frame {

struct DirName {
  std::string dir, name;
};

inline DirName dir_name(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace frame

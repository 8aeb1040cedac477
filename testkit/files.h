// Whole files as bytes.
#pragma once

#include <string>

namespace testkit {

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// Whether anything, even a dangling symbolic link, has this name.
bool exists(const std::string& path);

}  // namespace testkit

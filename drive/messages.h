// What the tools say when a run fails, each message once (fail.h says how).
#pragma once

namespace frame {

extern const char* const problems;  // an input that cannot be opened or read
extern const char* const not_same;  // inputs of different lengths
[[noreturn]] void cant_open_output(const char* path);
[[noreturn]] void cant_write_output(const char* path);

}  // namespace frame

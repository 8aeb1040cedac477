// Running the built programs from tests: bytes in, status and text out.
#pragma once

#include <string>
#include <vector>

namespace testkit {

struct Result {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // standard output
  std::string err;  // standard error
  long peak_kb = 0;  // peak resident set of the program
};

// Where the programs under test are: this build's, or those of the
// directory TESTKIT_BIN_DIR names (test.sh points the end-to-end tests at
// the sanitizer build's programs so).
std::string bin_dir();
// Whether those programs carry AddressSanitizer (TESTKIT_SANITIZED is set),
// which needs more address space than tests of memory limits leave.
bool sanitized();

// Runs bin/<program> with `args`, feeding `input` on standard input; with
// `out_path`, standard output goes to that file instead of being captured.
// A sanitizer report on standard error fails the running test.
Result run(const std::string& program, const std::vector<std::string>& args,
           const std::string& input = {}, const char* out_path = nullptr);

// Runs a /bin/sh script with the built programs first on PATH.
Result sh(const std::string& script, const std::string& input = {});

}  // namespace testkit

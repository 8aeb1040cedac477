// Running the built programs from tests: bytes in, status and text out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace harness {

struct Result {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // standard output
  std::string err;  // standard error
  long peak_kb = 0;  // peak resident set of the program
};

// Runs bin/<program> with `args`, feeding `input` on standard input; with
// `out_path`, standard output goes to that file instead of being captured.
Result run(const std::string& program, const std::vector<std::string>& args,
           const std::string& input = {}, const char* out_path = nullptr);

// Runs a /bin/sh script with the built programs first on PATH.
Result sh(const std::string& script, const std::string& input = {});

// Big-endian bytes of single-precision values, and back.
std::string be(const std::vector<float>& values);
std::string be_bits(const std::vector<std::uint32_t>& bits);
std::vector<std::uint32_t> bits_of(const std::string& bytes);
std::uint32_t bits(float f);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);

// A fresh directory per test, removed afterwards; p("x") is a path in it.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string p(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

}  // namespace harness

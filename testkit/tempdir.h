// A fresh directory per test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testkit {

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A path in the directory.
  std::string p(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

}  // namespace testkit

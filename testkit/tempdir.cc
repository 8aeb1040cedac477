/*
 * Gives each test a fresh mkdtemp directory under /tmp in SetUp, then removes it recursively in
 * TearDown.
 */
#include "tempdir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace testkit {

void TempDir::SetUp() {
  char tmpl[] = "/tmp/frametest.XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  dir_ = tmpl;
}

void TempDir::TearDown() { std::filesystem::remove_all(dir_); }

}  // namespace testkit

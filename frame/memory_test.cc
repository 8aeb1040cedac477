#include "memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <memory>

namespace {

long faults() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// Populated memory takes no fault when filled, and keeps what it held.
TEST(Memory, PopulatedPagesAreFilledWithoutAFaultEach) {
  constexpr std::size_t bytes = std::size_t(1) << 20;
  std::unique_ptr<std::byte[]> scratch(new std::byte[bytes]);
  scratch[0] = std::byte{7};
  if (!frame::populate({scratch.get(), bytes})) GTEST_SKIP() << "the system sets up no pages ahead";
  EXPECT_EQ(scratch[0], std::byte{7});
  long before = faults();
  for (std::size_t i = 0; i < bytes; i += 64) scratch[i] = std::byte{1};
  EXPECT_LT(faults() - before, 8) << "of " << bytes / frame::page << " pages";
}

}  // namespace

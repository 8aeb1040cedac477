#include "memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <memory>

namespace {

long faults() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// Whether the system sets up pages ahead when asked: an emulator may take
// the advice and do nothing.
bool sets_up_pages_ahead() {
#ifdef MADV_POPULATE_WRITE
  constexpr std::size_t bytes = 16 * frame::page;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  bool ahead = madvise(p, bytes, MADV_POPULATE_WRITE) == 0;
  long before = faults();
  for (std::size_t i = 0; i < bytes; i += frame::page) static_cast<volatile char*>(p)[i] = 1;
  ahead = ahead && faults() - before < 4;
  munmap(p, bytes);
  return ahead;
#else
  return false;
#endif
}

// Populated memory takes no fault a page when filled, and keeps what it held.
TEST(Memory, PopulatedPagesAreFilledWithoutAFaultEach) {
  if (!sets_up_pages_ahead()) GTEST_SKIP() << "the system sets up no pages ahead";
  constexpr std::size_t bytes = std::size_t(1) << 20;
  std::unique_ptr<std::byte[]> scratch(new std::byte[bytes]);
  scratch[0] = std::byte{7};
  EXPECT_TRUE(frame::populate({scratch.get(), bytes}));
  EXPECT_EQ(scratch[0], std::byte{7});
  long before = faults();
  for (std::size_t i = 0; i < bytes; i += 64) scratch[i] = std::byte{1};
  // Under AddressSanitizer its shadow of the memory, an eighth of its size,
  // is faulted in as the writes are checked.
  EXPECT_LT(faults() - before, long(bytes / frame::page / 4)) << "of " << bytes / frame::page << " pages";
}

}  // namespace

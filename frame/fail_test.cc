#include "fail.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace frame {
namespace {

// Both cores short of memory at the same moment: one message, status 1.
void both_fail() {
  messages_to_stderr();
  std::atomic<int> ready = 0;
  auto go = [&] {
    ready++;
    while (ready < 2) {
    }
    out_of_memory();
  };
  std::thread other(go);
  go();
}

TEST(Fail, TwoCoresAtOnceSayItOnce) {
  for (int i = 0; i < 20; i++) EXPECT_EXIT(both_fail(), ::testing::ExitedWithCode(1), "^Out Of Memory!!\n$");
}

}  // namespace
}  // namespace frame

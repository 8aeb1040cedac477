#include "blocks.h"

#include <algorithm>

#include "testkit.h"

using namespace frames;

namespace {

// The blocks of samples 1 to `length` as cut by rule: starting at k * step,
// whole; then, with `pad`, the first to run past the end if it holds a
// sample the block before did not, zero-padded.
std::vector<std::vector<double>> by_rule(std::size_t length, std::size_t size, std::size_t step, bool pad) {
  std::vector<std::vector<double>> blocks;
  for (std::size_t k = 0;; k++) {
    std::size_t start = k * step;
    bool whole = start + size <= length;
    bool fresh = start < length && (k == 0 || (k - 1) * step + size < length);
    if (!whole && !(pad && fresh)) break;
    std::vector<double> b(size, 0.0);
    for (std::size_t i = 0; i < size && start + i < length; i++) b[i] = double(start + i + 1);
    blocks.push_back(b);
    if (!whole) break;
  }
  return blocks;
}

// Samples 1 to `length`, at most `most` at a time.
Source counting(std::size_t length, std::size_t most) {
  auto next = std::make_shared<std::size_t>(0);
  return [=](std::span<double> to) {
    std::size_t n = std::min({to.size(), most, length - *next});
    for (std::size_t i = 0; i < n; i++) to[i] = double(++*next);
    return n;
  };
}

TEST(Blocks, CutByRuleForEveryLengthSizeStepAndPadding) {
  for (std::size_t length : {0u, 1u, 5u, 7u, 8u, 9u, 10u, 16u, 17u, 23u, 100u})
    for (std::size_t size : {2u, 4u, 8u, 10u})
      for (std::size_t step : {1u, 2u, 3u, 4u, 5u, 8u, 11u, 40u})
        for (bool pad : {false, true})
          for (std::size_t most : {1u, 3u, 1000u}) {
            Blocks blocks(counting(length, most), size, step, pad);
            std::vector<std::vector<double>> got;
            while (blocks.next()) got.emplace_back(blocks.block().begin(), blocks.block().end());
            EXPECT_EQ(got, by_rule(length, size, step, pad))
                << length << " samples, size " << size << " step " << step << (pad ? " padded" : "") << ", " << most
                << " at a time";
            EXPECT_FALSE(blocks.next());
          }
}

TEST(Blocks, ALongStreamKeepsOneBlockAndTakesEverySampleItNeeds) {
  // Ten million samples of which the blocks need all: counted, not held.
  Blocks blocks(counting(10000000, 4096), 4096, 2048, true);
  std::size_t n = 0;
  double last = 0;
  while (blocks.next()) n++, last = blocks.block()[0];
  EXPECT_EQ(n, (10000000 - 4096) / 2048 + 2);
  EXPECT_EQ(last, double((n - 1) * 2048 + 1));
  EXPECT_EQ(blocks.taken(), 10000000u);
}

}  // namespace

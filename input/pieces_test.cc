/*
 * Runs in_pieces over one regular file. The first test checks that every value, from an empty file
 * up to 4 MiB, reaches its own offset exactly once. The second checks that a file cut shorter or
 * made longer after it was opened is reported as changed.
 */
#include "pieces.h"

#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "testkit.h"

using namespace frame;

namespace {

class InPieces : public testkit::TempDir {
 protected:
  // A file of `values` values, each holding its own index.
  std::string make(std::size_t values) {
    std::string bytes;
    // The values are written in host order and read back as raw words, so each word read should
    // equal its own index.
    for (std::uint32_t i = 0; i < values; i++) bytes.append(reinterpret_cast<const char*>(&i), 4);
    testkit::write_file(p("in"), bytes);
    return bytes;
  }
};

TEST_F(InPieces, EveryValueOnceAtItsPlace) {
  // 0 values make no pieces. 1 << 20 values are 4 MiB, which is 64 pieces of 64 KiB, so both cores
  // take several.
  for (std::size_t values : {0, 1, 7, 65536, 1 << 20}) {
    std::string bytes = make(values);
    auto in = Input::open(p("in").c_str());
    ASSERT_TRUE(in);
    Input* inputs[] = {&*in};
    // The scratch is one piece, which is room for every value a piece reads.
    const std::size_t piece = 1 << 16;
    auto work = [&](Piece& p) -> std::span<const std::uint32_t> {
      auto* to = reinterpret_cast<std::uint32_t*>(p.scratch.data());
      if (!p.read(0, to)) return {};
      // A value found out of its place is passed on as none of the input's.
      for (std::size_t k = 0; k < p.size; k++) to[k] = to[k] == p.first + k ? to[k] : ~0u;
      return {to, p.size};
    };
    // Bytes start as 0xFF, the same as the ~0u mark. A value that is never put, or is put out of
    // place, therefore leaves a word that no index below 1 << 20 matches.
    std::string got(bytes.size(), '\xFF');
    std::size_t puts = 0;
    std::mutex m;
    auto put = [&](std::span<const std::uint32_t> result, std::size_t at) {
      std::lock_guard lock(m);
      puts++;
      std::memcpy(got.data() + at, result.data(), result.size_bytes());
    };
    EXPECT_EQ(in_pieces(inputs, values, piece, piece, work, put), Pieces::done) << values;
    EXPECT_TRUE(got == bytes) << values;
    // Puts equal the piece count, rounded up: 7 values (28 bytes) make one put and 0 values make
    // none.
    EXPECT_EQ(puts, (values * 4 + piece - 1) / piece) << values;
  }
}

TEST_F(InPieces, AFileThatChangesWhileReadIsSaidToHaveChanged) {
  auto read = [](Piece& p) -> std::span<const std::uint32_t> {
    p.read(0, reinterpret_cast<std::uint32_t*>(p.scratch.data()));
    return {};
  };
  auto nowhere = [](std::span<const std::uint32_t>, std::size_t) {};
  for (bool grows : {false, true}) {
    make(100000);
    auto in = Input::open(p("in").c_str());
    ASSERT_TRUE(in);
    // The size was taken at opening, 400000 bytes. Cut to 200000, later pieces read short. Grown
    // to 500000, every piece reads whole, but four bytes exist at offset 400000, so the file
    // counts as grown.
    ASSERT_EQ(truncate(p("in").c_str(), grows ? 500000 : 200000), 0);
    Input* inputs[] = {&*in};
    EXPECT_EQ(in_pieces(inputs, in->size_hint() / 4, 1 << 16, 1 << 16, read, nowhere), Pieces::changed) << grows;
  }
}

}  // namespace

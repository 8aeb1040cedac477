/*
 * Checks in_pieces on files whose every value is its own index. Each value must arrive once at its
 * offset, and a file shrunk or grown after opening must be reported as changed.
 */
#include "pieces.h"

#include <unistd.h>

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
    for (std::uint32_t i = 0; i < values; i++) bytes.append(reinterpret_cast<const char*>(&i), 4);
    testkit::write_file(p("in"), bytes);
    return bytes;
  }
};

TEST_F(InPieces, EveryValueOnceAtItsPlace) {
  // Zero values make no piece at all. 1 << 20 values (4 MiB) in pieces of core_piece make eight
  // pieces.
  for (std::size_t values : {0, 1, 7, 65536, 1 << 20}) {
    std::string bytes = make(values);
    auto in = Input::open(p("in").c_str());
    Output out(p("out").c_str());
    ASSERT_TRUE(in && out.replaces());
    Input* inputs[] = {&*in};
    auto step = [&](std::size_t first, std::span<const std::span<const std::uint32_t>> pieces,
                    std::span<std::uint32_t> to) {
      // A value found out of its place is passed on as none of the input's.
      for (std::size_t k = 0; k < to.size(); k++) to[k] = pieces[0][k] == first + k ? pieces[0][k] : ~0u;
    };
    EXPECT_EQ(in_pieces(inputs, values, &out, step), Pieces::done) << values;
    ASSERT_TRUE(out.commit());
    EXPECT_TRUE(testkit::read_file(p("out")) == bytes) << values;
  }
}

TEST_F(InPieces, AFileThatChangesWhileReadIsSaidToHaveChanged) {
  auto nothing = [](std::size_t, std::span<const std::span<const std::uint32_t>>, std::span<std::uint32_t>) {};
  for (bool grows : {false, true}) {
    make(100000);
    auto in = Input::open(p("in").c_str());
    ASSERT_TRUE(in);
    // The size hint was taken at open: 100000 values. Shrinking to 200000 bytes makes reads come
    // short. Growing to 500000 bytes leaves every read whole, so only grew() can see the change.
    ASSERT_EQ(truncate(p("in").c_str(), grows ? 500000 : 200000), 0);
    Input* inputs[] = {&*in};
    EXPECT_EQ(in_pieces(inputs, in->size_hint() / 4, nullptr, nothing), Pieces::changed) << grows;
  }
}

}  // namespace

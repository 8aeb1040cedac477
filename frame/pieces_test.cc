#include "pieces.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "mapped.h"
#include "sizes.h"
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

// Each size by threads (in_pieces) and by worker processes (in_mapped_pieces).
// A worker's memory is its own: what it saw is told by the output, and
// where it ran by a file.
TEST_F(InPieces, EveryValueOnceAtItsPlace) {
  for (std::size_t values : {0ul, 1ul, 7ul, 65536ul, 1ul << 20, map_min / 4 + 262144 + 7})
    for (bool mapped : {false, true}) {
      std::string bytes = make(values);
      auto in = Input::open(p("in").c_str());
      Output out(p("out").c_str());
      ASSERT_TRUE(in && out.replaces());
      Input* inputs[] = {&*in};
      const pid_t here = getpid();
      std::string elsewhere = p("elsewhere");
      unlink(elsewhere.c_str());
      auto step = [&](std::size_t first, std::span<const std::span<const std::uint32_t>> pieces,
                      std::span<std::uint32_t> to) {
        // A value found out of its place is passed on as none of the input's.
        for (std::size_t k = 0; k < to.size(); k++) to[k] = pieces[0][k] == first + k ? pieces[0][k] : ~0u;
        if (getpid() != here) close(open(elsewhere.c_str(), O_WRONLY | O_CREAT, 0600));
      };
      auto run = mapped ? in_mapped_pieces(inputs, values, &out, step) : in_pieces(inputs, values, &out, step);
      EXPECT_EQ(run, Pieces::done) << values << mapped;
      ASSERT_TRUE(out.commit());
      EXPECT_TRUE(testkit::read_file(p("out")) == bytes) << values << mapped;
      EXPECT_EQ(access(elsewhere.c_str(), F_OK) == 0, mapped && values > 0) << values;
    }
}

TEST_F(InPieces, AFileThatChangesWhileReadIsSaidToHaveChanged) {
  // Every value looked at, as a mapped piece cut short faults only then.
  auto look = [](std::size_t, std::span<const std::span<const std::uint32_t>> in, std::span<std::uint32_t>) {
    volatile std::uint32_t sum = 0;
    for (std::uint32_t v : in[0]) sum = sum + v;
  };
  for (std::size_t values : {100000ul, map_min / 4 + 100000})
    for (bool mapped : {false, true})
      for (bool grows : {false, true}) {
        make(values);
        auto in = Input::open(p("in").c_str());
        ASSERT_TRUE(in);
        ASSERT_EQ(truncate(p("in").c_str(), grows ? 4 * values + 100000 : 200000), 0);
        Input* inputs[] = {&*in};
        std::size_t count = in->size_hint() / 4;
        auto run = mapped ? in_mapped_pieces(inputs, count, nullptr, look) : in_pieces(inputs, count, nullptr, look);
        EXPECT_EQ(run, Pieces::changed) << values << mapped << grows;
      }
}

}  // namespace

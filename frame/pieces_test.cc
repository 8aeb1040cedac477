#include "pieces.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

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

TEST_F(InPieces, EveryValueOnceAtItsPlace) {
  // The last two sizes are mapped by worker processes, whose memory is their
  // own: what they saw is told by the output, and where they ran by a file.
  const std::size_t mapped = map_min / 4;
  for (std::size_t values : {0ul, 1ul, 7ul, 65536ul, 1ul << 20, mapped, mapped + 262144 + 7}) {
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
    EXPECT_EQ(in_pieces(inputs, values, &out, step), Pieces::done) << values;
    ASSERT_TRUE(out.commit());
    EXPECT_TRUE(testkit::read_file(p("out")) == bytes) << values;
    EXPECT_EQ(access(elsewhere.c_str(), F_OK) == 0, values >= mapped) << values;
  }
}

TEST_F(InPieces, AFileThatChangesWhileReadIsSaidToHaveChanged) {
  // Every value looked at, as a mapped piece cut short faults only then.
  auto look = [](std::size_t, std::span<const std::span<const std::uint32_t>> in, std::span<std::uint32_t>) {
    volatile std::uint32_t sum = 0;
    for (std::uint32_t v : in[0]) sum = sum + v;
  };
  for (std::size_t values : {100000ul, map_min / 4 + 100000})
    for (bool grows : {false, true}) {
      make(values);
      auto in = Input::open(p("in").c_str());
      ASSERT_TRUE(in);
      ASSERT_EQ(truncate(p("in").c_str(), grows ? 4 * values + 100000 : 200000), 0);
      Input* inputs[] = {&*in};
      EXPECT_EQ(in_pieces(inputs, in->size_hint() / 4, nullptr, look), Pieces::changed) << values << grows;
    }
}

}  // namespace

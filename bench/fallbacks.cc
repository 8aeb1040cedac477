// How many values of the benchmark's frames the exact vector math left to
// the scalar library call: decibel on the first frame, average on the rest.
//   fallbacks FRAME [FRAME...]
#include <cstdio>

#include "average.h"
#include "walk.h"
#include "decibel.h"
#include "fail.h"
#include "input.h"
#include "vecmath.h"

using namespace frame;

static Words raw(const char* path) {
  auto in = Input::open(path);
  auto f = in ? in->load_words() : std::nullopt;
  if (!f) fail("Can't open input file %s\n", path);
  return std::move(*f);
}

int main(int argc, char** argv) {
  if (argc < 2) fail("usage: fallbacks FRAME [FRAME...]\n");
  std::printf("vector math on %s\n", vecmath::isa_name(vecmath::host_isa()));
  Words f = raw(argv[1]);
  std::uint64_t before = vecmath::scalar_fallbacks();
  apply(decibel::rule, 0, f.values());
  std::printf("decibel %s: %llu of %d values by the scalar call\n", argv[1],
              (unsigned long long)(vecmath::scalar_fallbacks() - before), f.size());
  if (argc < 3) return 0;
  std::size_t length = 0, values = 0;
  Frame re, im;  // the sums, in pairs
  before = vecmath::scalar_fallbacks();
  for (int i = 2; i < argc; i++) {
    Words in = raw(argv[i]);
    length = std::size_t(in.size());
    values += length;
    re.reserve((length + 1) / 2);
    im.reserve((length + 1) / 2);
    fold(average::rule, 0, in.values(), {{re.data(), (length + 1) / 2}, {im.data(), (length + 1) / 2}});
  }
  finish(average::rule, argc - 2, 0, {{re.data(), (length + 1) / 2}, {im.data(), (length + 1) / 2}});
  std::printf("average of %d frames: %llu of %zu values (phases, then both parts of each result) by the scalar call\n",
              argc - 2, (unsigned long long)(vecmath::scalar_fallbacks() - before), values + length);
  return 0;
}

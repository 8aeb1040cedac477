// Fuzz: decibel's rule on any frame, cut into pieces as its first byte
// picks, gives the levels of |DC|, |Nyquist| and of each bin's magnitude
// then +0.0 (a lone last value is a bin of its own), as many values as the
// input holds.
#include <cmath>

#include "walk.h"
#include "decibel.h"
#include "fuzz.h"

// 20 log10 in double precision, through a factor held in single precision.
static float level(float amplitude) {
  const float factor = static_cast<float>(20.0 / std::log(10.0));
  return static_cast<float>(std::log(double(amplitude)) * double(factor));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto in = testkit::values(bytes);
  auto out = testkit::applied(decibel::rule, bytes, testkit::piece(data[0]));
  for (std::size_t k = 0, n = in.size(); k < n; k++) {
    float want = k < 2 ? level(std::fabs(in[k]))
                 : k % 2 ? 0.0f
                         : level(frame::bin_magnitude(in[k], k + 1 < n ? in[k + 1] : 0.0f));
    FUZZ_CHECK(testkit::same(out[k], want));
  }
  return 0;
}

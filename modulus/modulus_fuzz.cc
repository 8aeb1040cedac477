// Fuzz: modulus's rule on any frame, cut into pieces as its first byte
// picks, gives |DC|, |Nyquist| and for each bin its magnitude then +0.0 (a
// lone last value is a bin of its own), as many values as the input holds.
#include <cmath>

#include "walk.h"
#include "fuzz.h"
#include "modulus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto in = testkit::values(bytes);
  auto out = testkit::applied(modulus::rule, bytes, testkit::piece(data[0]));
  for (std::size_t k = 0, n = in.size(); k < n; k++) {
    float want = k < 2 ? std::fabs(in[k])
                 : k % 2 ? 0.0f
                         : frame::bin_magnitude(in[k], k + 1 < n ? in[k + 1] : 0.0f);
    FUZZ_CHECK(testkit::same(out[k], want));
  }
  return 0;
}

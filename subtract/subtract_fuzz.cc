// Fuzz: subtract's rule on any two frames of one length (the two halves of
// the input after its first byte), cut into pieces as that byte picks, gives
// |a - b| for DC and Nyquist and for each bin a's magnitude less b's then
// +0.0 (a lone last value is a bin of its own).
#include <cmath>

#include "walk.h"
#include "fuzz.h"
#include "subtract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t half = bytes.size() / 2;
  std::string_view a_bytes = bytes.substr(0, half), b_bytes = bytes.substr(half, half);
  auto a = testkit::values(a_bytes), b = testkit::values(b_bytes);
  auto out = testkit::applied(subtract::rule, a_bytes, b_bytes, testkit::piece(data[0]));
  for (std::size_t k = 0, n = a.size(); k < n; k++) {
    float a_im = k + 1 < n ? a[k + 1] : 0.0f, b_im = k + 1 < n ? b[k + 1] : 0.0f;
    float want = k < 2 ? std::fabs(a[k] - b[k])
                 : k % 2 ? 0.0f
                         : frame::bin_magnitude(a[k], a_im) - frame::bin_magnitude(b[k], b_im);
    FUZZ_CHECK(testkit::same(out[k], want));
  }
  return 0;
}

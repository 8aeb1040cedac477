// Fuzz: the viewer's scaling, on any frame in either mode. n points come
// out; each is a NaN or at least 0 (the -60 dB floor); the strongest sits
// at 256 when normalising by a finite, non-zero maximum; the values past n
// stay as loaded and the Nyquist value changes nothing; and every value
// converts to a pixel row without undefined behaviour.
#include <algorithm>
#include <cmath>

#include "fuzz.h"
#include "scale.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  bool absolute = data[0] & 1;
  auto frame = testkit::values({reinterpret_cast<const char*>(data) + 1, size - 1});
  auto loaded = frame;
  int n = screen_values(frame, absolute);
  FUZZ_CHECK(std::size_t(n) == loaded.size() / 2);
  // Element 0 holds the DC power even when no point is shown (one value).
  for (std::size_t k = std::max(std::size_t(n), std::size_t(1)); k < frame.size(); k++)
    FUZZ_CHECK(testkit::bits(frame[k]) == testkit::bits(loaded[k]));

  float maximum = -1;
  for (int k = 0; k < n; k++) {
    float v = frame[std::size_t(k)];
    FUZZ_CHECK(std::isnan(v) || v >= 0);
    int y = screen_int(v) + 10;
    FUZZ_CHECK(y >= 10 || v < 0);
    if (!std::isnan(v)) maximum = std::max(maximum, v);
  }

  if (n >= 2) {
    auto other = loaded;
    other[1] = loaded[1] == 0 ? INFINITY : 0;
    screen_values(other, absolute);
    for (int k = 0; k < n; k++) FUZZ_CHECK(testkit::same(other[std::size_t(k)], frame[std::size_t(k)]));
  }

  // Normalised, a finite, non-zero strongest power (NaN aside, in double
  // precision, where nothing overflows) puts its point on 256.
  if (!absolute && n > 0) {
    double top = 0;
    for (std::size_t k = 0; k < std::size_t(n); k++) {
      double re = k ? loaded[2 * k] : loaded[0], im = k ? loaded[2 * k + 1] : 0;
      if (double p = re * re + im * im; top < p) top = p;
    }
    if (std::isfinite(top) && top > 0) FUZZ_CHECK(maximum == 256.0f);
  }
  return 0;
}

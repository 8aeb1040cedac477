// Fuzz: the viewer's levels and screen values, on any frame in either mode.
// n levels come out; each screen value is a NaN or at least 0 (the floor);
// the strongest finite point sits at 256 when normalising, and so does an
// infinite one; the Nyquist value changes nothing; and every value
// converts to a row without undefined behaviour.
#include <algorithm>
#include <cmath>

#include "fuzz.h"
#include "scale.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  bool absolute = data[0] & 1;
  Range range{double(int(data[0] >> 1) % 41 * 5 - 100), 20.0 * (1 + (data[0] >> 1) % 7)};
  auto frame = testkit::values({reinterpret_cast<const char*>(data) + 1, size - 1});
  std::size_t n = frame.size() / 2;
  auto l = levels(frame, absolute);
  FUZZ_CHECK(l.size() == n);

  float maximum = -1;
  for (std::size_t k = 0; k < n; k++) {
    float v = screen_value(l[k], {});
    FUZZ_CHECK(std::isnan(v) || v >= 0);
    FUZZ_CHECK(std::isnan(l[k]) == std::isnan(v));
    if (l[k] == INFINITY) FUZZ_CHECK(v == 256.0f);
    if (!std::isnan(v)) maximum = std::max(maximum, v);
    float r = screen_value(l[k], range);
    FUZZ_CHECK(std::isnan(r) || (r >= 0 && (r <= 256 || absolute || range.top < 0)));
  }
  auto y = rows(l, range);
  FUZZ_CHECK(y.size() == n);

  if (n >= 2) {
    auto other = frame;
    other[1] = frame[1] == 0 ? INFINITY : 0;
    auto l2 = levels(other, absolute);
    for (std::size_t k = 0; k < n; k++) FUZZ_CHECK(testkit::same(l2[k], l[k]));
  }

  // Normalised, a finite, non-zero strongest power (NaN and infinity aside,
  // in double precision, where nothing overflows) puts its point on 256.
  if (!absolute && n > 0) {
    double top = 0;
    for (std::size_t k = 0; k < n; k++) {
      double re = k ? frame[2 * k] : frame[0], im = k ? frame[2 * k + 1] : 0;
      if (double p = re * re + im * im; std::isfinite(p) && top < p) top = p;
    }
    if (top > 0) FUZZ_CHECK(maximum == 256.0f);
  }
  return 0;
}

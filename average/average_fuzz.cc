// Fuzz: average's rule, folded and finished a piece at a time as the first
// byte of the input picks, every input's piece in turn, on one to four
// frames of one length cut from the rest (its second byte says how many),
// gives as many values as a frame holds: DC and Nyquist are the means in
// input order; a bin is its mean magnitude m at the angle of its summed
// phases, stepped into [-PI, PI] by PI, a NaN in both slots when any input
// has one there, and else, with a finite m, within [-m, m] in both.
#include <cmath>

#include "average.h"
#include "walk.h"
#include "fuzz.h"

// The float nearest pi.
static const float PI = static_cast<float>(std::atan(1.0) * 4.0);

// The inputs folded a piece of `piece` values at a time, every input's in
// turn into sums of that piece alone, then finished and joined.
static std::vector<float> average_of(const std::vector<std::vector<std::uint32_t>>& in, std::size_t piece) {
  std::vector<std::uint32_t> out(in[0].size());
  testkit::pieces(out.size(), piece, [&](std::size_t first, std::size_t count) {
    std::vector<float> re((count + 1) / 2), im(re.size());  // a lone last bin has two sums
    frame::Bins sums{re, im};
    for (auto& w : in) frame::fold(average::rule, first, std::span(w).subspan(first, count), sums);
    frame::finish(average::rule, int(in.size()), first, sums);
    frame::join(sums, std::span(out).subspan(first, count));
  });
  return testkit::values(out);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t n = 1 + data[1] % 4, part = (size - 2) / n;
  std::vector<std::vector<float>> in;
  std::vector<std::vector<std::uint32_t>> words;
  for (std::size_t i = 0; i < n; i++) {
    std::string_view bytes(reinterpret_cast<const char*>(data) + 2 + i * part, part);
    in.push_back(testkit::values(bytes));
    words.push_back(testkit::words(bytes));
  }
  std::size_t len = in[0].size();
  auto out = average_of(words, testkit::piece(data[0]));
  FUZZ_CHECK(out.size() == len);

  for (std::size_t k = 0; k < 2 && k < len; k++) {
    float sum = 0.0f;
    for (auto& v : in) sum += v[k];
    FUZZ_CHECK(testkit::same(out[k], sum / float(n)));
  }
  for (std::size_t k = 2; k < len; k += 2) {
    float mag = 0.0f, phase = 0.0f;
    bool nan = false;
    for (auto& v : in) {
      float re = v[k], im = k + 1 < len ? v[k + 1] : 0.0f;
      mag += frame::bin_magnitude(re, im);
      phase += static_cast<float>(std::atan2(double(im), double(re)));
      nan |= std::isnan(re) || std::isnan(im);
    }
    float m = mag / float(n);
    while (PI < phase) phase -= PI;
    while (phase < -PI) phase += PI;
    float want[2] = {static_cast<float>(std::cos(double(phase)) * double(m)),
                     static_cast<float>(std::sin(double(phase)) * double(m))};
    for (std::size_t j = k; j < k + 2 && j < len; j++) {
      FUZZ_CHECK(testkit::same(out[j], want[j - k]));
      FUZZ_CHECK(nan ? std::isnan(out[j]) : !std::isfinite(m) || std::fabs(out[j]) <= m);
    }
  }
  return 0;
}

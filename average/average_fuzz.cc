// Fuzz: average's rule, folded and finished a piece at a time as the first
// byte of the input picks, on one to four frames of one length cut from the
// rest (its second byte says how many). Cut or whole, the same bits come
// out, as many values as a frame holds: DC and Nyquist are the means in
// input order; a bin with a NaN in any input is NaN in both slots, and any
// other bin of finite mean magnitude m has both slots within [-m, m].
#include <cmath>

#include "average.h"
#include "fuzz.h"

// The inputs folded `piece` values at a time, then finished so.
static std::vector<float> average_of(const std::vector<std::vector<std::uint32_t>>& in, std::size_t piece) {
  std::size_t len = in[0].size();
  std::vector<float> sums(len + len % 2);  // a lone last bin has two sums
  for (auto& w : in)
    fuzz::pieces(len, piece, [&](std::size_t first, std::size_t count) {
      frame::fold(average::rule, first, std::span(w).subspan(first, count),
                  std::span(sums).subspan(first, count + count % 2));
    });
  fuzz::pieces(sums.size(), piece, [&](std::size_t first, std::size_t count) {
    frame::finish(average::rule, int(in.size()), first, std::span(sums).subspan(first, count));
  });
  sums.resize(len);
  return sums;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t n = 1 + data[1] % 4, part = (size - 2) / n;
  std::vector<std::vector<float>> in;
  std::vector<std::vector<std::uint32_t>> words;
  for (std::size_t i = 0; i < n; i++) {
    std::string_view bytes(reinterpret_cast<const char*>(data) + 2 + i * part, part);
    in.push_back(fuzz::values(bytes));
    words.push_back(fuzz::words(bytes));
  }
  std::size_t len = in[0].size(), piece = fuzz::piece(data[0]);
  auto out = average_of(words, piece);
  FUZZ_CHECK(out.size() == len);
  if (piece < len) {
    auto whole = average_of(words, len + 1);  // one piece
    for (std::size_t k = 0; k < len; k++) FUZZ_CHECK(fuzz::same(out[k], whole[k]));
  }
  for (std::size_t k = 0; k < len; k += k < 2 ? 1 : 2) {
    float sum = 0.0f;
    bool nan = false;
    for (auto& v : in) {
      float re = v[k], im = k >= 2 && k + 1 < len ? v[k + 1] : 0.0f;
      sum += k < 2 ? re : frame::bin_magnitude(re, im);
      nan |= std::isnan(re) || std::isnan(im);
    }
    float m = sum / float(n);
    if (k < 2) {
      FUZZ_CHECK(fuzz::same(out[k], m));
      continue;
    }
    for (std::size_t j = k; j < k + 2 && j < len; j++) {
      if (nan)
        FUZZ_CHECK(std::isnan(out[j]));
      else if (std::isfinite(m))
        FUZZ_CHECK(std::fabs(out[j]) <= m);
    }
  }
  return 0;
}

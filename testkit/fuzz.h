// What the fuzz targets share: the test kit's byte helpers without
// GoogleTest, a check that aborts, and rules run on frames cut as the
// drivers cut them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "bytes.h"

// What must hold; a failure aborts, and libFuzzer keeps the input.
#define FUZZ_CHECK(c) \
  ((c) ? (void)0 : (std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #c), std::abort()))

namespace testkit {

// Frame bytes as the library's rules take them: complete values, each a
// 32-bit word in the file's byte order.
inline std::vector<std::uint32_t> words(std::string_view bytes) {
  std::vector<std::uint32_t> w(bytes.size() / 4);
  if (!w.empty()) std::memcpy(w.data(), bytes.data(), w.size() * 4);
  return w;
}

// The values such words hold.
inline std::vector<float> values(std::span<const std::uint32_t> w) {
  return values(std::string_view(reinterpret_cast<const char*>(w.data()), w.size() * 4));
}

// The length of a piece a byte of the input picks: 2 to 512 values.
inline std::size_t piece(std::uint8_t choice) { return 2 * (std::size_t(choice) + 1); }

// Cuts n values into pieces of `piece` values, the last maybe shorter, as a
// driver reads a frame: f(first, count) for each.
template <class F>
void pieces(std::size_t n, std::size_t piece, F f) {
  for (std::size_t first = 0; first < n; first += piece) f(first, std::min(piece, n - first));
}

// A rule run over frame bytes cut into pieces of `piece` values, as a driver
// cuts a frame: the output's values. The rule's own library gives `apply`
// (walk.h, which the target includes), so the kit depends on no library.
template <class Rule>
std::vector<float> applied(const Rule& r, std::string_view bytes, std::size_t piece) {
  auto w = words(bytes);
  pieces(w.size(), piece, [&](std::size_t first, std::size_t count) {
    apply(r, first, std::span(w).subspan(first, count));
  });
  return values(w);
}

// The same for two inputs of one length, the output formed in the first.
template <class Rule2>
std::vector<float> applied(const Rule2& r, std::string_view a, std::string_view b, std::size_t piece) {
  auto wa = words(a), wb = words(b);
  pieces(wa.size(), piece, [&](std::size_t first, std::size_t count) {
    apply(r, first, std::span(wa).subspan(first, count), std::span<const std::uint32_t>(wb).subspan(first, count));
  });
  return values(wa);
}

}  // namespace testkit


#include "walk.h"

#include <algorithm>

#include "byteorder.h"
#include "widest.h"
#include "sizes.h"

namespace frame {

namespace {

// The m bins of re and im into `v` (2m or 2m - 1 values: a lone last value,
// whose second part has no slot), in file order.
WIDEST void join(const float* re, const float* im, std::size_t m, std::span<std::uint32_t> v) {
  std::size_t whole = v.size() / 2;
  for (std::size_t i = 0; i < whole; i++) {
    v[2 * i] = to_file(re[i]);
    v[2 * i + 1] = to_file(im[i]);
  }
  if (whole < m) v[2 * whole] = to_file(re[whole]);
}

// The magnitudes of the m bins of `v`, laid out as join() lays them; and back as
// levels, each with +0.0 in its second slot, as join() gives them. Each in
// one pass over the words, whose shuffles then hide behind the roots.
WIDEST void magnitudes(std::span<const std::uint32_t> v, float* mag, std::size_t m) {
  std::size_t whole = v.size() / 2;
  for (std::size_t i = 0; i < whole; i++) mag[i] = bin_magnitude(from_file(v[2 * i]), from_file(v[2 * i + 1]));
  if (whole < m) mag[whole] = bin_magnitude(from_file(v[2 * whole]), 0.0f);
}

WIDEST void join_levels(const float* level, std::size_t m, std::span<std::uint32_t> v) {
  const std::uint32_t zero = to_file(0.0f);
  std::size_t whole = v.size() / 2;
  for (std::size_t i = 0; i < whole; i++) {
    v[2 * i] = to_file(level[i]);
    v[2 * i + 1] = zero;
  }
  if (whole < m) v[2 * whole] = to_file(level[whole]);
}

// Asks for the values [from, from + n) of `v` ahead of their use, so that
// the next run is on its way into the first-level cache while this one is
// worked on.
void ahead(std::span<const std::uint32_t> v, std::size_t from, std::size_t n) {
  for (std::size_t i = from; i < std::min(v.size(), from + n); i += 64 / sizeof(std::uint32_t))
    __builtin_prefetch(v.data() + i);
}

// Where the bins of a piece of n values from index `first` on start: past
// the DC and Nyquist values in the frame's first piece.
std::size_t bins_from(std::size_t first, std::size_t n) { return first == 0 ? std::min<std::size_t>(2, n) : 0; }

// The runs of at most `most` bins of the values from index k to n: f(k, m)
// for each run of m bins starting at index k of the piece.
template <class F>
void runs(std::size_t k, std::size_t n, std::size_t most, F f) {
  while (k < n) {
    std::size_t m = std::min(most, (n - k + 1) / 2);
    f(k, m);
    k += 2 * m;
  }
}

// The whole bins of values from index k on, as they lie.
Pairs whole_bins(std::span<const std::uint32_t> v, std::size_t k) {
  return {v.subspan(k, (v.size() - k) / 2 * 2), file_reversed};
}

}  // namespace

void apply(const Rule& r, std::size_t first, std::span<const std::uint32_t> in, std::span<std::uint32_t> out) {
  for (std::size_t k = 0; first == 0 && k < 2 && k < in.size(); k++) out[k] = to_file(r.edge(from_file(in[k])));
  std::size_t from = bins_from(first, in.size());
  if (r.bins) from += 2 * r.bins(whole_bins(in, from), out.subspan(from));
  alignas(64) float mag[magnitude_batch];
  runs(from, in.size(), magnitude_batch, [&](std::size_t k, std::size_t m) {
    std::size_t n = std::min(2 * m, in.size() - k);
    ahead(in, k + n, n);
    magnitudes(in.subspan(k, n), mag, m);
    r.levels({mag, m});
    join_levels(mag, m, out.subspan(k, n));
  });
}

void apply(const Rule2& r, std::size_t first, std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
           std::span<std::uint32_t> out) {
  for (std::size_t k = 0; first == 0 && k < 2 && k < a.size(); k++)
    out[k] = to_file(r.edge(from_file(a[k]), from_file(b[k])));
  std::size_t from = bins_from(first, a.size());
  if (r.bins) from += 2 * r.bins(whole_bins(a, from), whole_bins(b, from), out.subspan(from));
  alignas(64) float mag[magnitude_batch], mag2[magnitude_batch];
  runs(from, a.size(), magnitude_batch, [&](std::size_t k, std::size_t m) {
    std::size_t n = std::min(2 * m, a.size() - k);
    ahead(a, k + n, n);
    ahead(b, k + n, n);
    magnitudes(a.subspan(k, n), mag, m);
    magnitudes(b.subspan(k, n), mag2, m);
    r.levels({mag, m}, {mag2, m});
    join_levels(mag, m, out.subspan(k, n));
  });
}

void fold(const Fold& r, std::size_t first, std::span<const std::uint32_t> in, Bins sums) {
  for (std::size_t k = 0; first == 0 && k < 2 && k < in.size(); k++) {
    float& sum = k == 0 ? sums.re[0] : sums.im[0];
    sum = r.fold_edge(sum, from_file(in[k]));
  }
  const std::size_t k = bins_from(first, in.size());
  const Pairs bins = whole_bins(in, k);
  const std::size_t whole = bins.size();
  auto at = [&](std::size_t j, std::size_t m) -> Bins { return {sums.re.subspan(j, m), sums.im.subspan(j, m)}; };
  r.fold_bins(at(k / 2, whole), bins);
  if (k + 2 * whole < in.size()) {
    const std::uint32_t lone[] = {in.back(), to_file(0.0f)};
    r.fold_bins(at(k / 2 + whole, 1), {lone, file_reversed});
  }
}

void finish(const Fold& r, int count, std::size_t first, Bins sums) {
  if (first == 0 && sums.size() > 0) {
    sums.re[0] = r.finish_edge(sums.re[0], count);
    sums.im[0] = r.finish_edge(sums.im[0], count);
  }
  runs(bins_from(first, 2 * sums.size()), 2 * sums.size(), batch, [&](std::size_t k, std::size_t m) {
    r.finish_bins({sums.re.subspan(k / 2, m), sums.im.subspan(k / 2, m)}, count);
  });
}

void join(Bins pairs, std::span<std::uint32_t> out) { join(pairs.re.data(), pairs.im.data(), pairs.size(), out); }

}  // namespace frame

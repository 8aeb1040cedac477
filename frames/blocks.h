// Cutting a stream of samples into blocks of `size` every `step` samples,
// keeping only one block in memory whatever the stream's length. The last
// part block is dropped, or zero-padded with `pad`: the first block that
// runs past the end, if it holds a sample no block before it held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace frames {

// Fills a span with the next samples: the count given, fewer only at the end.
using Source = std::function<std::size_t(std::span<double>)>;

class Blocks {
 public:
  Blocks(Source source, std::size_t size, std::uint64_t step, bool pad);

  // Moves to the next block; false when there is none.
  bool next();
  std::span<const double> block() const { return buf_; }
  // Samples taken from the source so far.
  std::uint64_t taken() const { return taken_; }

 private:
  std::size_t fill(std::span<double> to);
  void skip(std::uint64_t n);

  Source source_;
  std::size_t size_;
  std::uint64_t step_;
  bool pad_;
  std::vector<double> buf_;
  std::size_t have_ = 0;       // samples of the block in buf_
  std::uint64_t blocks_ = 0;   // blocks given so far
  std::uint64_t taken_ = 0;
  bool ended_ = false, done_ = false;
};

}  // namespace frames

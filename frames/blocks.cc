#include "blocks.h"

#include <algorithm>

namespace frames {

Blocks::Blocks(Source source, std::size_t size, std::uint64_t step, bool pad)
    : source_(std::move(source)), size_(size), step_(step), pad_(pad), buf_(size) {}

std::size_t Blocks::fill(std::span<double> to) {
  std::size_t got = 0;
  while (got < to.size() && !ended_) {
    std::size_t n = source_(to.subspan(got));
    if (n == 0) ended_ = true;
    got += n;
  }
  taken_ += got;
  return got;
}

void Blocks::skip(std::uint64_t n) {
  std::vector<double> scratch(std::size_t(std::min<std::uint64_t>(n, 1 << 16)));
  while (n > 0 && !ended_) {
    std::size_t part = std::size_t(std::min<std::uint64_t>(n, scratch.size()));
    n -= fill(std::span(scratch).first(part));
  }
}

bool Blocks::next() {
  if (done_) return false;
  if (blocks_ > 0 && step_ < size_) {
    // The block before is whole: its last size - step samples begin this one.
    std::copy(buf_.begin() + std::ptrdiff_t(step_), buf_.end(), buf_.begin());
    have_ = size_ - std::size_t(step_);
  } else if (blocks_ > 0) {
    skip(step_ - size_);
    have_ = 0;
  }
  have_ += fill(std::span(buf_).subspan(have_));
  if (have_ < size_) {
    done_ = true;
    // A part block counts only when it holds samples past the one before.
    bool fresh = have_ > 0 && (blocks_ == 0 || step_ + have_ > size_);
    if (!pad_ || !fresh) return false;
    std::fill(buf_.begin() + std::ptrdiff_t(have_), buf_.end(), 0.0);
  }
  blocks_++;
  return true;
}

}  // namespace frames

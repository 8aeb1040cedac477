#include "pieces.h"

#include <algorithm>
#include <memory>

#include "io.h"
#include "memory.h"
#include "threads.h"

namespace frame {

namespace {

// Whether an input holds more than `bytes`: it grew while read, and is
// read again, whole.
bool grew(std::span<Input* const> inputs, std::size_t bytes) {
  char more[4];
  for (Input* in : inputs)
    if (read_all(in->fd(), more, sizeof more, off_t(bytes)) == sizeof more) return true;
  return false;
}

}  // namespace

bool Piece::read(std::size_t i, std::uint32_t* to) {
  if (*changed_ || *unreadable_) return false;
  std::size_t n = size * 4;
  ssize_t r = read_all(inputs_[i]->fd(), to, n, off_t(first * 4));
  if (r < 0) *unreadable_ = true;
  if (r != ssize_t(n)) *changed_ = true;
  return r == ssize_t(n);
}

Pieces in_pieces(std::span<Input* const> inputs, std::size_t values, std::size_t piece, std::size_t scratch,
                 const Work& work, const Put& put) {
  const std::size_t bytes = values * 4, count = (bytes + piece - 1) / piece;
  std::atomic<std::size_t> next = 0;
  std::atomic<bool> changed = false, unreadable = false;
  auto worker = [&] {
    std::unique_ptr<std::byte[]> own(new std::byte[scratch]);
    // With two whole pieces or more, each core's first piece fills its
    // scratch whole; a smaller frame touches a few of its pages.
    if (bytes >= 2 * piece) populate({own.get(), scratch});
    Piece p;
    p.scratch = {own.get(), scratch};
    p.inputs_ = inputs;
    p.changed_ = &changed;
    p.unreadable_ = &unreadable;
    for (std::size_t k; (k = next++) < count && !changed && !unreadable;) {
      std::size_t at = k * piece, n = std::min(piece, bytes - at);
      p.first = at / 4;
      p.size = n / 4;
      auto result = work(p);
      if (changed || unreadable) return;
      if (!result.empty()) put(result, at);
    }
  };
  if (count > 1)
    at_once(worker, worker);
  else
    worker();
  if (unreadable) return Pieces::unreadable;
  return changed || grew(inputs, bytes) ? Pieces::changed : Pieces::done;
}

}  // namespace frame

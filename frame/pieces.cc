#include "pieces.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "cores.h"
#include "io.h"
#include "sizes.h"

namespace frame {

Pieces in_pieces(std::span<Input* const> inputs, std::size_t values, Output* out, const Step& step) {
  // Pieces are a whole number of bins.
  const std::size_t piece = std::max<std::size_t>(core_piece / inputs.size() / 8 * 8, 8);
  const std::size_t bytes = values * 4, count = (bytes + piece - 1) / piece;
  std::atomic<std::size_t> next = 0;
  std::atomic<bool> changed = false, unreadable = false;
  auto worker = [&] {
    std::vector<std::unique_ptr<std::uint32_t[]>> buf;
    std::vector<std::span<std::uint32_t>> pieces;
    for (std::size_t i = 0; i < inputs.size(); i++) buf.emplace_back(new std::uint32_t[piece / 4]);
    for (std::size_t k; (k = next++) < count && !changed && !unreadable;) {
      std::size_t at = k * piece, n = std::min(piece, bytes - at);
      pieces.clear();
      for (std::size_t i = 0; i < inputs.size(); i++) {
        ssize_t r = read_all(inputs[i]->fd(), buf[i].get(), n, off_t(at));
        if (r < 0) unreadable = true;
        if (r != ssize_t(n)) changed = true;
        pieces.emplace_back(buf[i].get(), n / 4);
      }
      if (changed || unreadable) return;
      step(at / 4, pieces);
      if (out) out->write_at(pieces[0].data(), n, at);
    }
  };
  if (count > 1)
    at_once(worker, worker);
  else
    worker();
  if (unreadable) return Pieces::unreadable;
  // A file that grew past its size while read is read again, whole.
  char more[4];
  for (Input* in : inputs)
    if (read_all(in->fd(), more, sizeof more, off_t(bytes)) == sizeof more) changed = true;
  return changed ? Pieces::changed : Pieces::done;
}

}  // namespace frame

/*
 * Cores claim byte pieces from one shared counter, read the inputs at that offset and write the
 * work's result at the same offset of the output. Two flags shared by the run stop every core
 * after its current piece once any read comes short or fails.
 */
#include "pieces.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "cores.h"
#include "fail.h"
#include "io.h"
#include "sizes.h"

namespace frame {

// A short read raises the change flag; a failed one raises both flags, and unreadable wins later.
// A piece with first 1024 and size 256 reads 1024 bytes at offset 4096.
bool Piece::read(std::size_t i, std::uint32_t* to) {
  if (*changed_ || *unreadable_) return false;
  std::size_t n = size * 4;
  ssize_t r = read_all(inputs_[i]->fd(), to, n, off_t(first * 4));
  if (r < 0) *unreadable_ = true;
  if (r != ssize_t(n)) *changed_ = true;
  return r == ssize_t(n);
}

Pieces in_pieces(std::span<Input* const> inputs, std::size_t values, std::size_t piece, std::size_t scratch,
                 Output* out, const Work& work) {
  // The count rounds up: 400000 bytes in pieces of 131072 make 4 pieces, the last of 6784 bytes
  // (1696 values). `piece` must be a multiple of 4 for `first` and `size` to be whole values.
  const std::size_t bytes = values * 4, count = (bytes + piece - 1) / piece;
  std::atomic<std::size_t> next = 0;
  std::atomic<bool> changed = false, unreadable = false;
  // Where every piece lands is known: the file system lays it out at once.
  if (out) out->reserve(bytes);
  auto worker = [&] {
    std::unique_ptr<std::byte[]> own(new std::byte[scratch]);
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
      // A flag raised while this piece was worked on means its result may rest on short reads, so
      // it is not written.
      if (changed || unreadable) return;
      if (out && !result.empty()) out->write_at(result.data(), result.size_bytes(), at);
    }
  };
  if (count > 1)
    at_once(worker, worker);
  else
    worker();
  if (unreadable) return Pieces::unreadable;
  // Unreadable wins over changed. Growth past the promised size is checked only once every piece
  // came back whole.
  return changed || grew(inputs, bytes) ? Pieces::changed : Pieces::done;
}

bool grew(std::span<Input* const> inputs, std::size_t bytes) {
  // A file that grew past its size while read is read again, whole.
  char more[4];
  for (Input* in : inputs)
    if (read_all(in->fd(), more, sizeof more, off_t(bytes)) == sizeof more) return true;
  return false;
}

Pieces in_pieces(std::span<Input* const> inputs, std::size_t values, Output* out, const Step& step) {
  // With three inputs, 524288 / 3 = 174762, rounded down to a multiple of 8 (whole bins): 174760
  // bytes each. The floor of 8 keeps many inputs at one bin each.
  const std::size_t piece = std::max<std::size_t>(core_piece / inputs.size() / 8 * 8, 8);
  return in_pieces(inputs, values, piece, inputs.size() * piece, out, [&](Piece& p) -> std::span<const std::uint32_t> {
    auto* buf = reinterpret_cast<std::uint32_t*>(p.scratch.data());
    std::vector<std::span<const std::uint32_t>> pieces;
    for (std::size_t i = 0; i < inputs.size(); i++) {
      pieces.emplace_back(buf + i * piece / 4, p.size);
      if (!p.read(i, buf + i * piece / 4)) return {};
    }
    // The output overwrites input 0's piece in the scratch memory. An empty span from a failed
    // read writes nothing.
    std::span<std::uint32_t> out(buf, p.size);
    step(p.first, pieces, out);
    return out;
  });
}

bool settled(Pieces run, std::span<Input* const> inputs, Output* out) {
  if (run == Pieces::done) return true;
  if (run == Pieces::unreadable) fail("%s", problems);
  for (Input* i : inputs)
    if (!i->rewind()) fail("%s", problems);
  if (out) out->restart();
  return false;
}

}  // namespace frame

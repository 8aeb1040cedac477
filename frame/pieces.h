// Regular files worked on in pieces by every core at once: each core takes
// the next piece, reads the inputs there at their offsets, works on them and
// writes the result at the same offset, so no piece crosses from one core to
// another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "output.h"
#include "read.h"

namespace frame {

enum class Pieces { done, changed, unreadable };

class Piece;

// What a core does with each piece it takes: the output's values of that
// piece in file order, written at their place; none to write nothing.
using Work = std::function<std::span<const std::uint32_t>(Piece& p)>;

// The piece a core works on: values [first, first + size) of every input,
// read as the work asks for them.
class Piece {
 public:
  std::size_t first = 0, size = 0;
  // Memory of the core's own, as much as the run was asked for, kept from
  // one piece to the next; what it holds at first is undefined.
  std::span<std::byte> scratch;
  // Input i's values here, into `to` (room for `size`). False when they
  // cannot be read whole: the work then gives up, and so does the run.
  bool read(std::size_t i, std::uint32_t* to);

 private:
  friend Pieces in_pieces(std::span<Input* const>, std::size_t, std::size_t, std::size_t, Output*, const Work&);
  std::span<Input* const> inputs_;
  std::atomic<bool>* changed_ = nullptr;
  std::atomic<bool>* unreadable_ = nullptr;
};

// Runs `work` over all `values` values of the inputs, `piece` bytes (a
// whole number of bins) at a time, on every core, each with `scratch` bytes
// of its own. `changed` when an input did not deliver what its size
// promised (it changed while read): the caller then starts again another
// way.
Pieces in_pieces(std::span<Input* const> inputs, std::size_t values, std::size_t piece, std::size_t scratch,
                 Output* out, const Work& work);

// What becomes of the pieces from value index `first` of the inputs, at
// hand all at once, in file order: `out`, of their size, receives the
// output's values. It may be the first input's own memory.
using Step = std::function<void(std::size_t first, std::span<const std::span<const std::uint32_t>> in,
                                std::span<std::uint32_t> out)>;

// The same, for work that wants the piece of every input at hand: all of
// them hold no more than a core's piece (sizes.h) whatever their number.
Pieces in_pieces(std::span<Input* const> inputs, std::size_t values, Output* out, const Step& step);

// Whether an input holds more than `bytes`: it grew while read.
bool grew(std::span<Input* const> inputs, std::size_t bytes);

// Whether a run is done. An unreadable input fails with the tool's message;
// after a change the inputs, and the output if given, are back at their
// start for the caller's other way.
bool settled(Pieces run, std::span<Input* const> inputs, Output* out);

}  // namespace frame

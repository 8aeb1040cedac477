// Regular files worked on in pieces by every core at once: each core takes
// the next piece, reads the inputs there at their offsets, works on them and
// hands the result on for the same offset, so no piece crosses from one core
// to another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "input.h"

namespace frame {

enum class Pieces { done, changed, unreadable };

class Piece;

// What a core does with each piece it takes: the output's values of that
// piece in file order, put at their place; none to put nothing.
using Work = std::function<std::span<const std::uint32_t>(Piece& p)>;
// Puts a piece's result at its offset in bytes, from any core.
using Put = std::function<void(std::span<const std::uint32_t> result, std::size_t at)>;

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
  friend Pieces in_pieces(std::span<Input* const>, std::size_t, std::size_t, std::size_t, const Work&, const Put&);
  std::span<Input* const> inputs_;
  std::atomic<bool>* changed_ = nullptr;
  std::atomic<bool>* unreadable_ = nullptr;
};

// Runs `work` over all `values` values of the inputs, `piece` bytes (a
// whole number of bins) at a time, on every core, each with `scratch` bytes
// of its own, and puts each result. `changed` when an input did not deliver
// what its size promised (it changed while read): the caller then starts
// again another way.
Pieces in_pieces(std::span<Input* const> inputs, std::size_t values, std::size_t piece, std::size_t scratch,
                 const Work& work, const Put& put);

}  // namespace frame

// Regular files worked on in pieces by every core at once: each core reads a
// piece of every input at its offset, works on it and writes the result at
// the same offset, so no piece crosses from one core to another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "output.h"
#include "read.h"

namespace frame {

// What becomes of the pieces from value index `first` of the inputs, in file
// order: pieces[0] becomes the output's.
using Step = std::function<void(std::size_t first, std::span<const std::span<std::uint32_t>> pieces)>;

enum class Pieces { done, changed, unreadable };

// Inputs worked on at once hold no more than this, whatever their number.
inline constexpr std::size_t most_in_pieces = 16;

// Runs `step` over all `values` values of the inputs, in pieces on every
// core, writing pieces[0] to `out` at its place when there is one.
// `changed` when an input did not deliver what its size promised (it
// changed while read): the caller then starts again the usual way.
Pieces in_pieces(std::span<Input* const> inputs, std::size_t values, Output* out, const Step& step);

}  // namespace frame

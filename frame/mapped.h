// Regular inputs worked on by two worker processes, each mapping the piece
// it takes of every input instead of copying it out: the kernel's copying
// of the inputs was the larger part of a tool's time. Processes rather
// than threads, since unmapping a piece in one of two threads interrupts
// the other's core to drop its view of the piece too; and an input cut
// short under a mapping (SIGBUS) then ends a worker, not the program.
#pragma once

#include <optional>

#include "pieces.h"

namespace frame {

// As in_pieces (pieces.h); `step` runs in the workers, whose memory is their
// own. A worker that ends early (an input cut short) counts as a change.
// Nothing, and nothing done, when no worker can be started.
std::optional<Pieces> in_mapped_pieces(std::span<Input* const> inputs, std::size_t values, Output* out,
                                       const Step& step);

}  // namespace frame

// How a run reads its inputs, for both drivers (convert.h, combine.h):
//
//   pieces      Regular files that all promise the first one's count, all
//               open at once: every core takes a piece of each at its offset
//               and its result goes straight to its place (pieces.h). The
//               count is still what reading delivers: an input that changes
//               while read sends the run back to its start, the other way.
//   in_step     Converting other inputs into a replacement: read together a
//               slice at a time, the next on another core (readahead.h).
//   one_by_one  Each input read to its end before the next is touched:
//               converting into an output that is not a replacement, or a
//               pipe named twice, the inputs held whole; combining more
//               inputs than may be open, or any other inputs, each folded
//               into sums of the whole frame and closed.
//
// An output that is not a replacement is opened only once every input has
// been read: until then the result is held whole.
#pragma once

#include <cstddef>
#include <span>

#include "input.h"
#include "output.h"
#include "pieces.h"

namespace frame {

enum class Route { pieces, in_step, one_by_one };

// The way of converting the open inputs into `out`.
Route conversion_route(std::span<const Input> in, const Output& out);

// Whether `in` can be read in pieces beside `first`: both regular files
// that promise one count.
bool same_count(const Input& first, const Input& in);

// How many more descriptors the process may open now: its limit
// (RLIMIT_NOFILE) less those it holds.
std::size_t descriptors_left();

// The input at `path`, failing the program with `problems` when it cannot
// be opened, and at once when its size tells it is too long for a frame.
Input open_input(const char* path);

// While standard output carries the frame, messages keep out of its way.
void keep_messages_apart(const Output& out);

// Whether a run in pieces is done. An unreadable input fails with the
// tool's message; after a change the inputs, and the output if given, are
// back at their start for the other way.
bool settled(Pieces run, std::span<Input* const> inputs, Output* out);

}  // namespace frame

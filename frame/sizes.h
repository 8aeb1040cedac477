// The sizes the library works in, named once.
#pragma once

#include <cstddef>

namespace frame {

// A frame held whole is read and written in pieces of this many bytes:
// much larger ones cost the kernel more than they save in calls.
inline constexpr std::size_t whole_piece = std::size_t(1) << 20;
// A frame held whole is loaded in two halves at once from this many bytes,
// and converted in two halves at once from this many values: smaller ones
// are not worth a second core.
inline constexpr std::size_t load_halves_min = std::size_t(16) << 20;
inline constexpr std::size_t convert_halves_min = std::size_t(1) << 20;

// The bytes of every input's pieces a core holds while it reads, works on
// and writes them: small enough to stay in its cache.
inline constexpr std::size_t core_piece = std::size_t(1) << 19;

// Inputs folded together are folded a piece of this many bytes at a time,
// one input's after another's into sums of the piece: the piece and its sums
// stay in the core's second-level cache while every input passes through,
// and each read is large enough that its call costs little beside it.
inline constexpr std::size_t fold_piece = std::size_t(1) << 18;

// A piece of each input read ahead from a pipe: a whole number of bins, and
// large enough that calls cost little.
inline constexpr std::size_t ahead_piece = std::size_t(1) << 19;

// Bins a folding rule finishes at a time: small enough to stay in the
// first-level cache, large enough that the call costs nothing.
inline constexpr std::size_t batch = 512;
// Bins whose magnitudes a rule is handed at a time: fewer, so that each
// run is asked of memory (walk.cc) shortly before it is needed.
inline constexpr std::size_t magnitude_batch = 128;

}  // namespace frame

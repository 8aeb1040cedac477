// Combining many inputs into one output, as average does: every input
// folded in command-line order into running sums, which are then finished
// into the output. In pieces (route.h), every core folds a piece of each
// input in turn into sums of that piece alone, finishes it and writes it at
// its place, so no sums of a whole frame exist; one by one, each input is
// folded into sums of the whole frame and closed. Each value takes the
// inputs in the same order either way, so both give the same bits.
#pragma once

#include <functional>
#include <span>

#include "route.h"
#include "rule.h"

namespace frame {

// Folds every input of `paths` for the output `out`; the first sets the
// length, and any other of another length fails with `not_same`. Once every
// input is read, `read(count)` is called (average prints the count), then
// the output is put in place. Returns the route the inputs took.
Route combine(std::span<char* const> paths, const char* out, const Fold& rule,
              const std::function<void(int count)>& read);

}  // namespace frame

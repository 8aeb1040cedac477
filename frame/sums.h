// Folding many inputs into one output. Regular files of one size, as many
// as may be open at once, are folded a piece at a time: every core takes a
// piece, folds that piece of each input in turn into sums of its own,
// finishes it and writes it at its place, so no sums of a whole frame exist.
// Other inputs, or more than may be open at once, are folded one after
// another into sums of the whole frame, each closed once it is read. Either
// way each value takes the inputs in command-line order, so both give the
// same bits.
#pragma once

#include <deque>
#include <span>
#include <vector>

#include "frame.h"
#include "output.h"
#include "read.h"
#include "rule.h"

namespace frame {

class Sums {
 public:
  // Folds every input in order for `out`; the first sets the length, and
  // any other of another length fails with `not_same`.
  Sums(std::span<char* const> paths, const char* out, const Fold& rule);
  // Puts the output in place, as the converting tools do.
  void write();
  // Whether the inputs were folded a piece at a time, all open together.
  bool together() const { return together_; }

 private:
  bool fold_together(std::deque<Input>& in, std::size_t values);
  void add(Input& in, bool first_input);
  void reserve(std::size_t pairs);
  void write_sums();
  Output out_;  // examined before any input is opened
  const Fold& rule_;
  int count_;
  std::size_t length_ = 0;
  bool together_ = false;
  Frame re_, im_;  // one after another: the sums of the whole frame, in pairs (bins.h)
  Frame result_;   // together, for an output that is not a replacement: it, whole, in file order
  std::vector<FileId> inputs_;
};

}  // namespace frame

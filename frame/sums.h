// Folding many inputs into one output: running sums, one piece at a time,
// of which only the sums are held whole.
#pragma once

#include <span>
#include <vector>

#include "frame.h"
#include "output.h"
#include "read.h"
#include "rule.h"

namespace frame {

class Sums {
 public:
  // Folds every input in order into sums for `out`; the first sets the
  // length, and any other of another length fails with `not_same`.
  Sums(std::span<char* const> paths, const char* out, const Fold& rule);
  // Finishes the sums and writes them, as the converting tools write.
  void write();

 private:
  void add(Input& in, bool first_input);
  Output out_;  // examined before any input is opened
  const Fold& rule_;
  int count_;
  std::size_t length_ = 0;
  Frame sums_;  // length_ rounded up to even, for a lone last bin's second sum
  std::vector<FileId> inputs_;
};

}  // namespace frame

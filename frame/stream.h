// The drivers of the writing tools: every input read to its end, in
// command-line order, before the output takes its place. Inputs are read a
// piece at a time, the next piece read ahead on another core, and converted
// straight into an output that is replaced whole; an output written in place
// gets its result from frames held whole, opened only once they are loaded.
#pragma once

#include <span>
#include <vector>

#include "bins.h"
#include "memory.h"
#include "output.h"
#include "read.h"

namespace frame {

// One input converted into the output by `rule`. An input that cannot be
// opened or read fails with `problems`; an output that cannot be opened or
// written fails with "Can't open output file" or "Can't write output file".
void convert(const char* in, const char* out, const Rule& rule);

// Two inputs of one length converted into the output; inputs of different
// lengths fail with `not_same`.
void convert(const char* in, const char* in2, const char* out, const Rule2& rule);

// Inputs folded into running sums, one piece at a time: only the sums are
// held whole.
class Sums {
 public:
  // Folds every input in order into sums for `out`; the first sets the
  // length, and any other of another length fails with `not_same`.
  Sums(std::span<char* const> paths, const char* out, const Fold& rule);
  // Finishes the sums and writes them, as convert() writes.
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

// Writes a frame in host order to `out` as convert() writes; takes it, since
// its memory is turned into the file's byte order.
void write_frame(Frame&& f, const char* out, std::span<const FileId> inputs = {});

}  // namespace frame

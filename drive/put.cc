/*
 * Ends the program with the tools' message when an output cannot be put in place: an Output is
 * opened then committed, a FrameSet is begun then committed, and the committed set's frames not of
 * this run are then named in a warning on standard error.
 */
#include "put.h"

#include <cstdio>
#include <string>

#include "fail.h"
#include "messages.h"

namespace frame {

void open_or_fail(Output& out, std::span<const FileId> inputs) {
  if (!out.open(inputs)) cant_open_output(out.path());
}

void commit_or_fail(Output& out) {
  if (!out.commit()) cant_write_output(out.path());
}

void begin_or_fail(const FrameSet& set) {
  if (!set.begun()) fail("Can't open output files %s.*.fft\n", set.prefix().c_str());
}

void commit_or_fail(FrameSet& set) {
  const std::string& name = set.failed_name();
  switch (set.commit()) {
    case FrameSet::Outcome::refused:
      // A name ending in *.fft stands for the whole set; the [[noreturn]] calls keep one case from
      // falling into the next.
      if (name.ends_with("*.fft")) fail("Can't open output files %s\n", name.c_str());
      cant_open_output(name.c_str());
    case FrameSet::Outcome::failed:
      if (name.ends_with("*.fft")) fail("Can't write output files %s\n", name.c_str());
      cant_write_output(name.c_str());
    case FrameSet::Outcome::done:
      break;
  }
  auto& others = set.others();
  if (others.empty()) return;
  std::string names;
  for (std::size_t i = 0; i < others.size(); i++) {
    // With more than four frames, only the first two, an ellipsis and the last are named, so six
    // give 0, 1, ..., 5.
    if (others.size() > 4 && i == 2) {
      names += ", ...";
      i = others.size() - 1;
    }
    names += (names.empty() ? "" : ", ") + set.directory() + others[i];
  }
  std::fprintf(stderr, "Warning: %zu frame%s not of this run, left as they were: %s\n", others.size(),
               others.size() == 1 ? "" : "s", names.c_str());
}

}  // namespace frame

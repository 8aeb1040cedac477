// The three routes of a conversion:
//
//   at once  Regular files that promise one count, into a replacement:
//            every core reads a piece of each at its offset, converts it and
//            writes it at its place (pieces.h).
//   ahead    Other inputs into a replacement: read a slice at a time, the
//            next read and converted on another core while this one writes
//            (readahead.h).
//   whole    An output written in place or through a descriptor, or a pipe
//            named twice: the inputs are held whole, and only once all are
//            read is the output opened, the frame converted (large ones in
//            two halves at once) and written.
#include "drive.h"

#include <vector>

#include "bins.h"
#include "cores.h"
#include "fail.h"
#include "output.h"
#include "pieces.h"
#include "readahead.h"
#include "sizes.h"

namespace frame {

namespace {

// A pipe, FIFO or device named twice cannot be read in step: one read would
// take what the other should have. It is read as a whole frame is instead.
bool readable_in_step(const std::vector<Input>& in) {
  for (std::size_t i = 0; i < in.size(); i++)
    for (std::size_t j = 0; j < i; j++)
      if (!in[i].regular() && in[i].id() == in[j].id()) return false;
  return true;
}

// Regular files that promise the same count can be worked on by every core
// at once; the count is still what reading delivers, checked as they are
// read. False, with the inputs and output back at their start, when one
// changed while read.
bool at_once_route(std::vector<Input>& in, Output& out, const Step& step) {
  std::vector<Input*> inputs;
  for (auto& i : in) {
    if (!i.regular() || i.size_hint() / 4 != in[0].size_hint() / 4) return false;
    inputs.push_back(&i);
  }
  return settled(in_pieces(inputs, in[0].size_hint() / 4, &out, step), inputs, &out);
}

void ahead_route(std::vector<Input>& in, Output& out, const Step& step) {
  std::vector<Input*> inputs;
  for (auto& i : in) inputs.push_back(&i);
  // Slices are converted on the reading core, and written here.
  auto work = [&step](ReadAhead::Slice& s) {
    if (s.in_step() && s.first + s.values[0].size() <= std::size_t(max_length))
      step(s.first, std::vector<std::span<const std::uint32_t>>(s.values.begin(), s.values.end()), s.values[0]);
  };
  ReadAhead reader(inputs, work);
  for (;;) {
    auto& s = reader.next();
    for (ssize_t b : s.bytes)
      if (b < 0) fail("%s", problems);
    // Every input ends in the same slice, on the same whole value.
    if (!s.in_step()) fail("%s", not_same);
    if (s.first + s.values[0].size() > std::size_t(max_length)) too_long();
    out.write(s.values[0].data(), s.values[0].size_bytes());  // a failure is reported once every input is read
    if (s.last()) return;
  }
}

void whole_route(std::vector<Input>& in, Output& out, const Step& step) {
  std::vector<Frame> frames;
  std::vector<FileId> ids;
  for (auto& i : in) {
    auto f = i.load(false);
    if (!f) fail("%s", problems);
    frames.push_back(std::move(*f));
    ids.push_back(i.id());
  }
  for (auto& f : frames)
    if (f.size() != frames[0].size()) fail("%s", not_same);
  out.open_or_fail(ids);

  std::size_t n = std::size_t(frames[0].size());
  auto part = [&](std::size_t from, std::size_t to) {
    std::vector<std::span<const std::uint32_t>> pieces;
    for (auto& f : frames) pieces.push_back(f.words().subspan(from, to - from));
    step(from, pieces, frames[0].words().subspan(from, to - from));
  };
  if (n >= convert_halves_min)
    in_halves(n, part);
  else
    part(0, n);
  out.write(frames[0].data(), n * 4);
}

void drive(std::span<const char* const> paths, const char* out_path, const Step& step) {
  Output out(out_path);
  std::vector<Input> in;
  for (const char* p : paths) in.push_back(open_input(p));
  if (!out.replaces() || !readable_in_step(in))
    whole_route(in, out, step);
  else if (!at_once_route(in, out, step))
    ahead_route(in, out, step);
  out.commit_or_fail();
}

}  // namespace

void convert(const char* in, const char* out, const Rule& rule) {
  const char* paths[] = {in};
  drive(paths, out, [&rule](std::size_t first, auto in, auto to) { apply(rule, first, in[0], to); });
}

void convert(const char* in, const char* in2, const char* out, const Rule2& rule) {
  const char* paths[] = {in, in2};
  drive(paths, out, [&rule](std::size_t first, auto in, auto to) { apply(rule, first, in[0], in[1], to); });
}

}  // namespace frame

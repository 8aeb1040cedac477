// A conversion: one or two inputs, one output of the first's length, by
// the route route.h chooses.
#include "convert.h"

#include <functional>
#include <vector>

#include "fail.h"
#include "messages.h"
#include "output.h"
#include "pieces.h"
#include "put.h"
#include "readahead.h"
#include "route.h"
#include "sizes.h"
#include "threads.h"
#include "walk.h"

namespace frame {

namespace {

// What becomes of the pieces from value index `first` of the inputs, at
// hand all at once, in file order: `out`, of their size, receives the
// output's values. It may be the first input's own memory.
using Step = std::function<void(std::size_t first, std::span<const std::span<const std::uint32_t>> in,
                                std::span<std::uint32_t> out)>;

// Every core reads a piece of each input at its offset, converts it and
// writes it at its place; all the inputs' pieces a core holds make no more
// than a core's piece, whatever their number. False, with the inputs and
// output back at their start, when one changed while read.
bool pieces_route(std::vector<Input>& in, Output& out, const Step& step) {
  std::vector<Input*> inputs;
  for (auto& i : in) inputs.push_back(&i);
  const std::size_t values = in[0].size_hint() / 4;
  const std::size_t piece = std::max<std::size_t>(core_piece / inputs.size() / 8 * 8, 8);
  auto work = [&](Piece& p) -> std::span<const std::uint32_t> {
    auto* buf = reinterpret_cast<std::uint32_t*>(p.scratch.data());
    std::vector<std::span<const std::uint32_t>> pieces;
    for (std::size_t i = 0; i < inputs.size(); i++) {
      pieces.emplace_back(buf + i * piece / 4, p.size);
      if (!p.read(i, buf + i * piece / 4)) return {};
    }
    std::span<std::uint32_t> to(buf, p.size);
    step(p.first, pieces, to);
    return to;
  };
  auto put = [&](std::span<const std::uint32_t> result, std::size_t at) {
    out.write_at(result.data(), result.size_bytes(), at);
  };
  // Where every piece lands is known: the file system lays it out at once.
  out.reserve(values * 4);
  return settled(in_pieces(inputs, values, piece, inputs.size() * piece, work, put), inputs, &out);
}

void in_step_route(std::vector<Input>& in, Output& out, const Step& step) {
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

void one_by_one_route(std::vector<Input>& in, Output& out, const Step& step) {
  std::vector<Words> frames;
  std::vector<FileId> ids;
  for (auto& i : in) {
    auto f = i.load_words();
    if (!f) fail("%s", problems);
    frames.push_back(std::move(*f));
    ids.push_back(i.id());
  }
  for (auto& f : frames)
    if (f.size() != frames[0].size()) fail("%s", not_same);
  open_or_fail(out, ids);

  std::size_t n = std::size_t(frames[0].size());
  auto part = [&](std::size_t from, std::size_t to) {
    std::vector<std::span<const std::uint32_t>> pieces;
    for (auto& f : frames) pieces.push_back(f.values().subspan(from, to - from));
    step(from, pieces, frames[0].values().subspan(from, to - from));
  };
  if (n >= convert_halves_min)
    in_halves(n, part);
  else
    part(0, n);
  out.write(frames[0].data(), n * 4);
}

void drive(std::span<const char* const> paths, const char* out_path, const Step& step) {
  Output out(out_path);
  keep_messages_apart(out);
  std::vector<Input> in;
  for (const char* p : paths) in.push_back(open_input(p));
  switch (conversion_route(in, out)) {
    case Route::pieces:
      if (pieces_route(in, out, step)) break;
      [[fallthrough]];
    case Route::in_step:
      in_step_route(in, out, step);
      break;
    case Route::one_by_one:
      one_by_one_route(in, out, step);
      break;
  }
  commit_or_fail(out);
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

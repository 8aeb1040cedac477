#include "sums.h"

#include <algorithm>

#include "bins.h"
#include "cores.h"
#include "descriptors.h"
#include "fail.h"
#include "pieces.h"
#include "readahead.h"
#include "sizes.h"

namespace frame {

namespace {

// Descriptors the run may still need once its inputs are open: one for an
// output written in place, one to spare for the C library.
constexpr std::size_t spare_descriptors = 2;

// The pairs of sums (bins.h) that n values take.
std::size_t pairs(std::size_t n) { return (n + 1) / 2; }

Bins stretch(Frame& re, Frame& im, std::size_t first, std::size_t n) {
  return {{re.data() + first / 2, pairs(n)}, {im.data() + first / 2, pairs(n)}};
}

}  // namespace

Sums::Sums(std::span<char* const> paths, const char* out, const Fold& rule)
    : out_(out), rule_(rule), count_(int(paths.size())) {
  // Together: regular files that all promise the first's count, no more
  // than may be open at once. The opening stops at the first that is not
  // such a file, which then fails where it would one after another.
  std::size_t room = descriptors_left();
  std::deque<Input> in;
  std::size_t promised = 0;
  bool together = paths.size() + spare_descriptors <= room;
  for (std::size_t i = 0; together && i < paths.size(); i++) {
    in.push_back(open_input(paths[i]));
    inputs_.push_back(in.back().id());
    if (i == 0) promised = in[0].size_hint() / 4;
    together = in.back().regular() && promised > 0 && in.back().size_hint() / 4 == promised;
  }
  if (together && fold_together(in, promised)) {
    length_ = promised;
    together_ = true;
    return;
  }
  // One after another: only the input being read need be open.
  for (std::size_t i = 0; i < paths.size(); i++) {
    if (in.empty()) {
      in.push_back(open_input(paths[i]));
      inputs_.push_back(in.back().id());
    }
    add(in.front(), i == 0);
    in.pop_front();
  }
}

// Every core folds the inputs' pieces into sums of its own, one input's
// piece at a time; false, with the inputs and output back at their start,
// when an input changed while read.
bool Sums::fold_together(std::deque<Input>& in, std::size_t values) {
  std::vector<Input*> inputs;
  for (auto& i : in) inputs.push_back(&i);
  // An output that is not a replacement is opened only once every input is
  // read: until then it is held whole.
  const bool replaces = out_.replaces();
  if (!replaces) result_ = Frame(std::int32_t(values));
  // A core's scratch: a piece of an input, then its sums, pairs apart.
  const std::size_t room = pairs(fold_piece / 4);
  auto work = [&](Piece& p) -> std::span<const std::uint32_t> {
    auto* buf = reinterpret_cast<std::uint32_t*>(p.scratch.data());
    auto* re = reinterpret_cast<float*>(buf + fold_piece / 4);
    Bins sums{{re, pairs(p.size)}, {re + room, pairs(p.size)}};
    std::fill_n(sums.re.data(), sums.size(), 0.0f);
    std::fill_n(sums.im.data(), sums.size(), 0.0f);
    for (std::size_t i = 0; i < inputs.size(); i++) {
      if (!p.read(i, buf)) return {};
      fold(rule_, p.first, {buf, p.size}, sums);
    }
    finish(rule_, count_, p.first, sums);
    std::span<std::uint32_t> out{buf, p.size};
    if (!replaces) out = result_.words().subspan(p.first, p.size);
    join(sums, out);
    return out;
  };
  Output* out = replaces ? &out_ : nullptr;
  if (settled(in_pieces(inputs, values, fold_piece, fold_piece + 8 * room, out, work), inputs, out)) return true;
  result_ = Frame();
  return false;
}

void Sums::reserve(std::size_t pairs) {
  re_.reserve(pairs);
  im_.reserve(pairs);
}

// Folds one input into the sums of the whole frame, a piece at a time; the
// first sets the length.
void Sums::add(Input& in, bool first_input) {
  Input* one[] = {&in};
  if (first_input) reserve(pairs(in.size_hint() / 4));
  ReadAhead reader(one);
  std::size_t first = 0;
  for (bool last = false; !last;) {
    auto& p = reader.next();
    if (p.bytes[0] < 0) fail("%s", problems);
    last = p.last();
    auto piece = p.values[0];
    std::size_t end = first + piece.size();
    if (end > std::size_t(max_length)) too_long();
    if (first_input && pairs(end) > re_.capacity()) reserve(std::max(pairs(end), 2 * re_.capacity()));
    if (!first_input && end > length_) fail("%s", not_same);  // known before the rest is read
    fold(rule_, first, piece, stretch(re_, im_, first, piece.size()));
    first = end;
  }
  if (first_input) length_ = first;
  if (first != length_) fail("%s", not_same);
}

void Sums::write() {
  out_.open_or_fail(inputs_);
  if (!together_)
    write_sums();
  else if (!out_.replaces())
    out_.write(result_.data(), length_ * 4);
  out_.commit_or_fail();
}

// Finishes the sums of the whole frame, in two halves at once, as every bin
// is finished alone, and writes them a piece at a time.
void Sums::write_sums() {
  in_halves(length_, [&](std::size_t from, std::size_t to) {
    finish(rule_, count_, from, stretch(re_, im_, from, to - from));
  });
  std::vector<std::uint32_t> buf(whole_piece / 4);
  for (std::size_t at = 0; at < length_; at += buf.size()) {
    std::size_t n = std::min(buf.size(), length_ - at);
    join(stretch(re_, im_, at, n), {buf.data(), n});
    if (!out_.write(buf.data(), n * 4)) return;
  }
}

}  // namespace frame

#include "combine.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "fail.h"
#include "frame.h"
#include "messages.h"
#include "pieces.h"
#include "put.h"
#include "readahead.h"
#include "sizes.h"
#include "threads.h"
#include "walk.h"

namespace frame {

namespace {

// Descriptors the run may still need once its inputs are open: one for an
// output written in place, one to spare for the C library.
constexpr std::size_t spare_descriptors = 2;

// The pairs of sums (walk.h) that n values take.
std::size_t pairs(std::size_t n) { return (n + 1) / 2; }

class Combined {
 public:
  Combined(const char* out, const Fold& rule, int count) : out_(out), rule_(rule), count_(count) {
    keep_messages_apart(out_);
  }
  bool in_pieces(std::deque<Input>& in, std::size_t values);
  void add(Input& in, bool first_input);
  void write();
  std::vector<FileId> inputs;

 private:
  Bins stretch(std::size_t first, std::size_t n) {
    return {{re_.data() + first / 2, pairs(n)}, {im_.data() + first / 2, pairs(n)}};
  }
  void reserve(std::size_t pairs) {
    re_.reserve(pairs);
    im_.reserve(pairs);
  }
  void write_sums();
  Output out_;  // examined before any input is opened
  const Fold& rule_;
  int count_;
  std::size_t length_ = 0;
  bool pieces_ = false;
  Frame re_, im_;  // one by one: the sums of the whole frame, in pairs (walk.h)
  Words result_;   // in pieces, for an output that is not a replacement: it, whole
};

// Every core folds the inputs' pieces into sums of its own, one input's
// piece at a time; false, with the inputs and output back at their start,
// when an input changed while read.
bool Combined::in_pieces(std::deque<Input>& in, std::size_t values) {
  std::vector<Input*> inputs;
  for (auto& i : in) inputs.push_back(&i);
  const bool replaces = out_.replaces();
  if (!replaces) result_ = Words(std::int32_t(values));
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
    if (!replaces) out = result_.values().subspan(p.first, p.size);
    join(sums, out);
    return replaces ? out : std::span<std::uint32_t>{};
  };
  auto put = [&](std::span<const std::uint32_t> result, std::size_t at) {
    out_.write_at(result.data(), result.size_bytes(), at);
  };
  if (replaces) out_.reserve(values * 4);
  Output* out = replaces ? &out_ : nullptr;
  if (settled(frame::in_pieces(inputs, values, fold_piece, fold_piece + 8 * room, work, put), inputs, out)) {
    length_ = values;
    pieces_ = true;
    return true;
  }
  result_ = Words();
  return false;
}

// Folds one input into the sums of the whole frame, a piece at a time; the
// first sets the length.
void Combined::add(Input& in, bool first_input) {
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
    fold(rule_, first, piece, stretch(first, piece.size()));
    first = end;
  }
  if (first_input) length_ = first;
  if (first != length_) fail("%s", not_same);
}

void Combined::write() {
  open_or_fail(out_, inputs);
  if (!pieces_)
    write_sums();
  else if (!out_.replaces())
    out_.write(result_.data(), length_ * 4);
  commit_or_fail(out_);
}

// Finishes the sums of the whole frame, in two halves at once, as every bin
// is finished alone, and writes them a piece at a time.
void Combined::write_sums() {
  in_halves(length_, [&](std::size_t from, std::size_t to) { finish(rule_, count_, from, stretch(from, to - from)); });
  std::vector<std::uint32_t> buf(whole_piece / 4);
  for (std::size_t at = 0; at < length_; at += buf.size()) {
    std::size_t n = std::min(buf.size(), length_ - at);
    join(stretch(at, n), {buf.data(), n});
    if (!out_.write(buf.data(), n * 4)) return;
  }
}

}  // namespace

Route combine(std::span<char* const> paths, const char* out, const Fold& rule,
              const std::function<void(int count)>& read) {
  Combined c(out, rule, int(paths.size()));
  // In pieces: regular files of one count, no more than may be open at
  // once. The opening stops at the first that is not such a file, which
  // then fails where it would one by one.
  std::deque<Input> in;
  bool pieces = paths.size() + spare_descriptors <= descriptors_left();
  for (std::size_t i = 0; pieces && i < paths.size(); i++) {
    in.push_back(open_input(paths[i]));
    c.inputs.push_back(in.back().id());
    pieces = same_count(in[0], in.back());
  }
  if (!pieces || !c.in_pieces(in, in[0].size_hint() / 4)) {
    // One by one: only the input being read need be open.
    for (std::size_t i = 0; i < paths.size(); i++) {
      if (in.empty()) {
        in.push_back(open_input(paths[i]));
        c.inputs.push_back(in.back().id());
      }
      c.add(in.front(), i == 0);
      in.pop_front();
    }
    pieces = false;
  }
  read(int(paths.size()));
  c.write();
  return pieces ? Route::pieces : Route::one_by_one;
}

}  // namespace frame

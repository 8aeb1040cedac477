#include "sums.h"

#include <algorithm>

#include "bins.h"
#include "cores.h"
#include "fail.h"
#include "pieces.h"
#include "readahead.h"
#include "write.h"

namespace frame {

namespace {

std::size_t even(std::size_t n) { return n + n % 2; }

}  // namespace

Sums::Sums(std::span<char* const> paths, const char* out, const Fold& rule)
    : out_(out), rule_(rule), count_(int(paths.size())) {
  // Regular files that all promise the first's count are folded together,
  // a piece of each at a time and every core at once, so the sums of a
  // piece are at hand for all of them; each bin still takes the inputs in
  // order. Otherwise, or when one changes while read, one after another.
  std::vector<Input> in;
  std::size_t promised = 0;
  bool together = paths.size() <= most_in_pieces;
  for (std::size_t i = 0; together && i < paths.size(); i++) {
    in.push_back(open_input(paths[i]));
    inputs_.push_back(in.back().id());
    if (i == 0) promised = in[0].size_hint() / 4;
    together = in.back().regular() && promised > 0 && in.back().size_hint() / 4 == promised;
  }
  if (together) {
    sums_.reserve(even(promised));
    std::vector<Input*> all;
    for (auto& i : in) all.push_back(&i);
    Pieces got = in_pieces(all, promised, nullptr, [&](std::size_t first, auto pieces) {
      for (auto piece : pieces) fold(rule_, first, piece, {sums_.data() + first, even(piece.size())});
    });
    if (got == Pieces::unreadable) fail("%s", problems);
    if (got == Pieces::done) {
      length_ = promised;
      return;
    }
    std::fill_n(sums_.data(), sums_.capacity(), 0.0f);
    for (auto& i : in)
      if (!i.rewind()) fail("%s", problems);
  }
  for (std::size_t i = 0; i < paths.size(); i++) {
    if (i == in.size()) {
      in.push_back(open_input(paths[i]));
      inputs_.push_back(in.back().id());
    }
    add(in[i], i == 0);
  }
}

// Folds one input, a piece at a time; the first sets the length.
void Sums::add(Input& in, bool first_input) {
  Input* one[] = {&in};
  if (first_input) sums_.reserve(in.size_hint() / 4 + 2);
  ReadAhead reader(one);
  std::size_t first = 0;
  for (bool last = false; !last;) {
    auto& p = reader.next();
    if (p.bytes[0] < 0) fail("%s", problems);
    last = p.last();
    auto piece = p.values[0];
    std::size_t end = first + piece.size();
    if (end > std::size_t(max_length)) too_long();
    if (first_input && even(end) > sums_.capacity()) sums_.reserve(std::max(even(end), 2 * sums_.capacity()));
    if (!first_input && end > length_) fail("%s", not_same);  // known before the rest is read
    fold(rule_, first, piece, {sums_.data() + first, even(piece.size())});
    first = end;
  }
  if (first_input) length_ = first;
  if (first != length_) fail("%s", not_same);
}

void Sums::write() {
  out_.open_or_fail(inputs_);
  sums_.resize(even(length_));
  // In two halves at once, as every bin is finished alone.
  auto all = sums_.values();
  in_halves(all.size(), [&](std::size_t from, std::size_t to) {
    finish(rule_, count_, from, all.subspan(from, to - from));
  });
  sums_.resize(length_);
  write_values(out_, std::move(sums_));
  out_.commit_or_fail();
}

}  // namespace frame

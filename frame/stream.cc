#include "stream.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

#include "byteorder.h"
#include "fail.h"
#include "output.h"
#include "pieces.h"
#include "readahead.h"

namespace frame {

namespace {

// An output is examined before any input is opened; when it is standard
// output, messages keep out of its way.
void examined(const Output& out) {
  if (out.to_stdout()) messages_to_stderr();
}

void open_output(Output& out, std::span<const FileId> inputs) {
  if (!out.open(inputs)) cant_open_output(out.path());
}

void commit(Output& out) {
  if (!out.commit()) cant_write_output(out.path());
}

Input open_input(const char* path) {
  auto in = Input::open(path);
  if (!in) fail("%s", problems);
  return std::move(*in);
}

// The inputs of a step, opened in order.
std::vector<Input> open_inputs(std::span<const char* const> paths) {
  std::vector<Input> in;
  for (const char* p : paths) in.push_back(open_input(p));
  return in;
}

// A pipe, FIFO or device named twice cannot be read in step: one read would
// take what the other should have. It is read as a whole frame is instead.
bool readable_in_step(const std::vector<Input>& in) {
  for (std::size_t i = 0; i < in.size(); i++)
    for (std::size_t j = 0; j < i; j++)
      if (!in[i].regular() && in[i].id() == in[j].id()) return false;
  return true;
}

// f(from, to) over [0, n) in two halves of whole bins at once, the far half
// on another core (here too when no thread can be had).
template <class F>
void in_halves(std::size_t n, F f) {
  std::size_t half = n / 4 * 2;
  std::jthread far;
  try {
    far = std::jthread(f, half, n);
  } catch (const std::system_error&) {
    f(half, n);
  }
  f(0, half);
}

void stream(std::vector<Input>& in, Output& out, const Step& step) {
  std::vector<Input*> inputs;
  for (auto& i : in) inputs.push_back(&i);
  // Pieces are converted on the reading core, and written here.
  auto work = [&step](ReadAhead::Pieces& p) {
    if (p.in_step() && p.first + p.values[0].size() <= std::size_t(max_length)) step(p.first, p.values);
  };
  ReadAhead reader(inputs, work);
  for (;;) {
    auto& p = reader.next();
    for (ssize_t b : p.bytes)
      if (b < 0) fail("%s", problems);
    // Every input ends in the same piece, on the same whole value.
    if (!p.in_step()) fail("%s", not_same);
    if (p.first + p.values[0].size() > std::size_t(max_length)) too_long();
    out.write(p.values[0].data(), p.values[0].size_bytes());  // a failure is reported once every input is read
    if (p.last()) return;
  }
}

// The inputs held whole, in file order, then converted: large frames in two
// halves at once.
void whole(std::vector<Input>& in, Output& out, const Step& step) {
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
  open_output(out, ids);

  std::size_t n = std::size_t(frames[0].size());
  auto part = [&](std::size_t from, std::size_t to) {
    std::vector<std::span<std::uint32_t>> pieces;
    for (auto& f : frames) pieces.push_back(f.words().subspan(from, to - from));
    step(from, pieces);
  };
  if (n >= (std::size_t(1) << 20))
    in_halves(n, part);
  else
    part(0, n);
  out.write(frames[0].data(), n * 4);
}

// Regular files that promise the same count can be worked on by every core
// at once; the count is still what reading delivers, checked as they are
// read.
bool in_pieces_first(std::vector<Input>& in, Output& out, const Step& step) {
  std::vector<Input*> inputs;
  for (auto& i : in) {
    if (!i.regular() || i.size_hint() / 4 != in[0].size_hint() / 4) return false;
    inputs.push_back(&i);
  }
  switch (in_pieces(inputs, in[0].size_hint() / 4, &out, step)) {
    case Pieces::done:
      return true;
    case Pieces::unreadable:
      fail("%s", problems);
    case Pieces::changed:
      break;
  }
  for (auto& i : in)
    if (!i.rewind()) fail("%s", problems);
  out.restart();
  return false;
}

void drive(std::span<const char* const> paths, const char* out_path, const Step& step) {
  Output out(out_path);
  examined(out);
  auto in = open_inputs(paths);
  if (out.replaces() && readable_in_step(in)) {
    if (!in_pieces_first(in, out, step)) stream(in, out, step);
  } else {
    whole(in, out, step);
  }
  commit(out);
}

std::size_t even(std::size_t n) { return n + n % 2; }

// Each piece is put in file byte order just before it is written.
void write_values(Output& out, Frame&& frame) {
  Frame f = std::move(frame);
  auto v = f.values();
  for (std::size_t i = 0; i < v.size(); i += ReadAhead::piece / 4) {
    auto piece = v.subspan(i, std::min(ReadAhead::piece / 4, v.size() - i));
    swap_values(piece);
    if (!out.write(piece.data(), piece.size_bytes())) return;
  }
}

}  // namespace

void convert(const char* in, const char* out, const Rule& rule) {
  const char* paths[] = {in};
  drive(paths, out, [&rule](std::size_t first, auto pieces) { apply(rule, first, pieces[0]); });
}

void convert(const char* in, const char* in2, const char* out, const Rule2& rule) {
  const char* paths[] = {in, in2};
  drive(paths, out,
        [&rule](std::size_t first, auto pieces) { apply(rule, first, pieces[0], pieces[1]); });
}

Sums::Sums(std::span<char* const> paths, const char* out, const Fold& rule)
    : out_(out), rule_(rule), count_(int(paths.size())) {
  examined(out_);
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
  open_output(out_, inputs_);
  sums_.resize(even(length_));
  // In two halves at once, as every bin is finished alone.
  auto all = sums_.values();
  in_halves(all.size(), [&](std::size_t from, std::size_t to) {
    finish(rule_, count_, from, all.subspan(from, to - from));
  });
  sums_.resize(length_);
  write_values(out_, std::move(sums_));
  commit(out_);
}

void write_frame(Frame&& f, const char* path, std::span<const FileId> inputs) {
  Output out(path);
  open_output(out, inputs);
  write_values(out, std::move(f));
  commit(out);
}

}  // namespace frame

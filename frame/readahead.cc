#include "readahead.h"

#include <system_error>

namespace frame {

bool ReadAhead::Pieces::last() const {
  for (ssize_t b : bytes)
    if (b < ssize_t(piece)) return true;
  return false;
}

ReadAhead::ReadAhead(std::span<Input* const> inputs) {
  for (Input* in : inputs) fds_.push_back(in->fd());
  for (Slot& s : slots_) {
    for (std::size_t i = 0; i < fds_.size(); i++) s.buf.emplace_back(new std::uint32_t[piece / 4]);
    s.pieces.values.resize(fds_.size());
    s.pieces.bytes.resize(fds_.size());
  }
  try {
    reader_ = std::jthread([this] {
      for (int k = 0;; k ^= 1) {
        empty_[k].acquire();
        if (stop_) return;
        fill(slots_[k]);
        full_[k].release();
        if (slots_[k].pieces.last()) return;
      }
    });
  } catch (const std::system_error&) {
  }
}

ReadAhead::~ReadAhead() {
  // The reader stops by itself after the last piece; before it, here.
  stop_ = true;
  for (auto& e : empty_) e.release();
}

void ReadAhead::fill(Slot& s) {
  for (std::size_t i = 0; i < fds_.size(); i++) {
    ssize_t r = read_full(fds_[i], s.buf[i].get(), piece);
    s.pieces.bytes[i] = r;
    s.pieces.values[i] = {s.buf[i].get(), r < 0 ? 0 : std::size_t(r) / 4};
  }
}

ReadAhead::Pieces& ReadAhead::next() {
  if (current_ >= 0) empty_[current_].release();
  current_ = current_ < 0 ? 0 : current_ ^ 1;
  if (reader_.joinable())
    full_[current_].acquire();
  else
    fill(slots_[current_]);
  return slots_[current_].pieces;
}

}  // namespace frame

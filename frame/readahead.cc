/*
 * A reader thread fills two slots of buffers in turn, one piece of every input each, while the
 * caller uses the other. A slot goes back to the reader only when the caller asks for the next
 * one. Without a thread, the caller fills each slot itself.
 */
#include "readahead.h"

#include <system_error>

namespace frame {

bool ReadAhead::Pieces::last() const {
  for (ssize_t b : bytes)
    if (b < ssize_t(piece)) return true;
  return false;
}

bool ReadAhead::Pieces::in_step() const {
  for (std::size_t i = 0; i < bytes.size(); i++)
    if (bytes[i] < 0 || values[i].size() != values[0].size() ||
        (bytes[i] < ssize_t(piece)) != (bytes[0] < ssize_t(piece)))
      return false;
  return true;
}

ReadAhead::ReadAhead(std::span<Input* const> inputs, std::function<void(Pieces&)> work)
    : work_(std::move(work)) {
  for (Input* in : inputs) fds_.push_back(in->fd());
  for (Slot& s : slots_) {
    for (std::size_t i = 0; i < fds_.size(); i++) s.buf.emplace_back(new std::uint32_t[piece / 4]);
    s.pieces.values.resize(fds_.size());
    s.pieces.bytes.resize(fds_.size());
  }
  try {
    reader_ = std::jthread([this] {
      // The reader stops after filling a last piece, so it never reads past an end. It waits while
      // its next slot is still held.
      for (int k = 0;; k = (k + 1) % depth) {
        {
          std::unique_lock lock(turn_);
          turned_.wait(lock, [&] { return !full_[k] || stop_; });
          if (stop_) return;
        }
        fill(slots_[k]);
        {
          std::lock_guard lock(turn_);
          full_[k] = true;
        }
        turned_.notify_all();
        if (slots_[k].pieces.last()) return;
      }
    });
  } catch (const std::system_error&) {
  }
}

ReadAhead::~ReadAhead() {
  // The reader stops by itself after the last piece; before it, here.
  {
    std::lock_guard lock(turn_);
    stop_ = true;
  }
  turned_.notify_all();
}

void ReadAhead::fill(Slot& s) {
  for (std::size_t i = 0; i < fds_.size(); i++) {
    ssize_t r = read_full(fds_[i], s.buf[i].get(), piece);
    s.pieces.bytes[i] = r;
    // Trailing bytes of a partial value are not counted. `first_` advances by input 0's count
    // alone.
    s.pieces.values[i] = {s.buf[i].get(), r < 0 ? 0 : std::size_t(r) / 4};
  }
  s.pieces.first = first_;
  first_ += s.pieces.values[0].size();
  if (work_) work_(s.pieces);
}

ReadAhead::Pieces& ReadAhead::next() {
  int done = current_;
  current_ = (current_ + 1) % depth;
  if (!reader_.joinable()) {
    fill(slots_[current_]);
    return slots_[current_].pieces;
  }
  // Waits, without spinning, which would take the core the reader needs.
  std::unique_lock lock(turn_);
  // The slot handed out by the previous call is released only now, since the caller held it until
  // this call. The first call has none to release.
  if (done >= 0) {
    full_[done] = false;
    turned_.notify_all();
  }
  turned_.wait(lock, [&] { return full_[current_]; });
  return slots_[current_].pieces;
}

}  // namespace frame

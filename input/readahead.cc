/*
 * A reader thread fills two slots in turn, each with one piece of every input, while next() hands
 * full slots to the caller and frees the previous one. full_, guarded by turn_, says whose turn
 * each slot is: the reader waits for a free slot, the caller for a full one. When reader_ holds no
 * thread, next() reads each slice itself.
 */
#include "readahead.h"

#include "threads.h"
#include "io.h"
#include "sizes.h"

namespace frame {

bool ReadAhead::Slice::last() const {
  // A read of fewer than ahead_piece bytes from any input, whether short, zero or -1, makes this
  // slice the last.
  for (ssize_t b : bytes)
    if (b < ssize_t(ahead_piece)) return true;
  return false;
}

bool ReadAhead::Slice::in_step() const {
  for (std::size_t i = 0; i < bytes.size(); i++)
    if (bytes[i] < 0 || values[i].size() != values[0].size() ||
        (bytes[i] < ssize_t(ahead_piece)) != (bytes[0] < ssize_t(ahead_piece)))
      return false;
  return true;
}

ReadAhead::ReadAhead(std::span<Input* const> inputs, std::function<void(Slice&)> work)
    : work_(std::move(work)) {
  for (Input* in : inputs) fds_.push_back(in->fd());
  for (Slot& s : slots_) {
    for (std::size_t i = 0; i < fds_.size(); i++) s.buf.emplace_back(new std::uint32_t[ahead_piece / 4]);
    s.slice.values.resize(fds_.size());
    s.slice.bytes.resize(fds_.size());
  }
  reader_ = another_core([this] {
    // k visits the slots 0, 1, 0, … in the same order as next(), whose current_ starts at -1 and
    // so takes slot 0 first.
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
      if (slots_[k].slice.last()) return;
    }
  });
}

ReadAhead::~ReadAhead() {
  // The reader stops by itself after the last piece; before it, here.
  {
    std::lock_guard lock(turn_);
    // reader_ is the last member, so it is destroyed first, and std::jthread joins it there,
    // before the slots and the mutex go away.
    stop_ = true;
  }
  turned_.notify_all();
}

void ReadAhead::fill(Slot& s) {
  for (std::size_t i = 0; i < fds_.size(); i++) {
    ssize_t r = read_all(fds_[i], s.buf[i].get(), ahead_piece);
    s.slice.bytes[i] = r;
    // Trailing bytes short of a value are not counted, and a failed read gives an empty span.
    s.slice.values[i] = {s.buf[i].get(), r < 0 ? 0 : std::size_t(r) / 4};
  }
  s.slice.first = first_;
  // first_ advances by input 0's count: with 1000 values a slice, the second slice has first =
  // 1000.
  first_ += s.slice.values[0].size();
  if (work_) work_(s.slice);
}

ReadAhead::Slice& ReadAhead::next() {
  // Slot -1 on the first call, so nothing is freed yet.
  int done = current_;
  current_ = (current_ + 1) % depth;
  if (!reader_.joinable()) {
    fill(slots_[current_]);
    return slots_[current_].slice;
  }
  // Waits, without spinning, which would take the core the reader needs.
  std::unique_lock lock(turn_);
  if (done >= 0) {
    // Freeing the previous slot lets the reader refill it, so the caller's last slice is no longer
    // valid.
    full_[done] = false;
    turned_.notify_all();
  }
  turned_.wait(lock, [&] { return full_[current_]; });
  return slots_[current_].slice;
}

}  // namespace frame

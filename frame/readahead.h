// Inputs read a piece at a time, the next piece read on another core while
// this one is used: two sets of buffers taking turns.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <span>
#include <thread>
#include <vector>

#include "read.h"

namespace frame {

class ReadAhead {
 public:
  // Bytes a piece: a whole number of bins, and large enough that calls cost
  // little, whatever size a file reports.
  static constexpr std::size_t piece = std::size_t(1) << 20;

  // Reads the inputs in step, one piece of each at a time.
  explicit ReadAhead(std::span<Input* const> inputs);
  ~ReadAhead();

  struct Pieces {
    std::vector<std::span<std::uint32_t>> values;  // complete values, file order
    std::vector<ssize_t> bytes;                    // read into each, -1 on an error
    // Some input ended (or failed) in this piece: it is the last.
    bool last() const;
  };
  // The next pieces; their buffers are the caller's until the next call.
  Pieces& next();

 private:
  struct Slot {
    std::vector<std::unique_ptr<std::uint32_t[]>> buf;
    Pieces pieces;
  };
  void fill(Slot& s);
  std::vector<int> fds_;
  Slot slots_[2];
  std::counting_semaphore<> full_[2]{std::counting_semaphore<>(0), std::counting_semaphore<>(0)};
  std::counting_semaphore<> empty_[2]{std::counting_semaphore<>(1), std::counting_semaphore<>(1)};
  std::atomic<bool> stop_ = false;
  int current_ = -1;
  std::jthread reader_;  // none: every piece read here, when it is asked for
};

}  // namespace frame

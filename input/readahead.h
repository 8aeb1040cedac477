// Inputs read a piece at a time, the next piece read (and worked on) on
// another core while this one is used: a ring of buffers taking turns.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "input.h"

namespace frame {

class ReadAhead {
 public:
  // Buffers taking turns: one in use, one being read. Deeper rings were
  // measured slower, their pieces falling out of the cache before use.
  static constexpr int depth = 2;

  // The same stretch of every input: a piece of each (ahead_piece bytes,
  // fewer at the end).
  struct Slice {
    std::size_t first = 0;                         // values of the first input before it
    std::vector<std::span<std::uint32_t>> values;  // complete values, file order
    std::vector<ssize_t> bytes;                    // read into each, -1 on an error
    // Some input ended (or failed) here: it is the last.
    bool last() const;
    // Every input read well and holds as many values, and all go on or end.
    bool in_step() const;
  };

  // Reads the inputs in step, one slice at a time, and hands each to `work`
  // on the reading core.
  explicit ReadAhead(std::span<Input* const> inputs, std::function<void(Slice&)> work = {});
  ~ReadAhead();

  // The next slice; its buffers are the caller's until the next call.
  Slice& next();

 private:
  struct Slot {
    std::vector<std::unique_ptr<std::uint32_t[]>> buf;
    Slice slice;
  };
  void fill(Slot& s);
  std::vector<int> fds_;
  std::function<void(Slice&)> work_;
  std::size_t first_ = 0;
  Slot slots_[depth];
  std::mutex turn_;  // guards full_ and stop_
  std::condition_variable turned_;
  bool full_[depth] = {};  // read, and not yet handed back
  bool stop_ = false;
  int current_ = -1;
  std::jthread reader_;  // none: every piece read here, when it is asked for
};

}  // namespace frame

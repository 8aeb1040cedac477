// Files written behind the caller, on another core: each frame handed over
// becomes the file named by its number (0, 1, ...) in a directory, in
// order, while the caller computes the next. A few MiB wait at most; where
// no other core can be had, each is written at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace frame {

class WrittenBehind {
 public:
  // Into the directory `dir`, frames of `values` values each.
  WrittenBehind(int dir, std::size_t values);
  WrittenBehind(const WrittenBehind&) = delete;
  WrittenBehind& operator=(const WrittenBehind&) = delete;
  ~WrittenBehind() { finish(); }

  // Hands over the next frame, host-order values turned into the file's
  // order here. False once a write has failed.
  bool put(std::span<const float> values);
  // Waits for the last file; false when any write failed.
  bool finish();

  // Set from anywhere, a signal handler too: no file is made any more.
  std::atomic<bool> stop = false;
  // While a file is being made on the other core.
  std::atomic<bool> busy = false;

 private:
  void writer();
  bool write_file(std::size_t k, const std::uint32_t* words);

  int dir_;
  std::size_t values_;
  // Frames [tail_, head_) wait in a ring of slots, in the file's order.
  std::vector<std::vector<std::uint32_t>> ring_;
  std::size_t head_ = 0, tail_ = 0;
  bool closing_ = false;
  bool producer_waits_ = false, writer_waits_ = false;
  std::atomic<bool> failed_ = false;
  std::mutex m_;
  std::condition_variable cv_;
  std::jthread thread_;
};

// A number as the name of its file.
std::string number(std::size_t k);

}  // namespace frame

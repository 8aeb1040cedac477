#include "behind.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "byteorder.h"
#include "threads.h"
#include "io.h"

namespace frame {

namespace {

// Frames waiting at once: a few MiB at most.
std::size_t ring_depth(std::size_t values) {
  return std::clamp<std::size_t>((std::size_t(4) << 20) / (4 * values + 1), 2, 64);
}

}  // namespace

std::string number(std::size_t k) {
  char s[24];
  return std::string(s, std::to_chars(s, s + sizeof s, k).ptr);
}

WrittenBehind::WrittenBehind(int dir, std::size_t values)
    : dir_(dir), values_(values), ring_(ring_depth(values), std::vector<std::uint32_t>(values)) {
  thread_ = another_core([this] { writer(); });
}

bool WrittenBehind::put(std::span<const float> values) {
  if (failed_) return false;
  std::unique_lock lock(m_);
  if (head_ - tail_ == ring_.size()) {
    // Full: woken once the writer has half of it done, not for each frame.
    producer_waits_ = true;
    cv_.wait(lock, [&] { return head_ - tail_ <= ring_.size() / 2 || failed_; });
    producer_waits_ = false;
  }
  lock.unlock();
  auto& slot = ring_[head_ % ring_.size()];
  std::transform(values.begin(), values.end(), slot.begin(), to_file);
  if (!thread_.joinable()) {
    // No other core to be had: written here.
    head_++, tail_++;
    return write_file(head_ - 1, slot.data());
  }
  lock.lock();
  head_++;
  if (writer_waits_) cv_.notify_all();
  return !failed_;
}

void WrittenBehind::writer() {
  std::unique_lock lock(m_);
  for (;;) {
    if (tail_ == head_) {
      if (closing_) return;
      writer_waits_ = true;
      cv_.wait(lock, [&] { return tail_ < head_ || closing_; });
      writer_waits_ = false;
      continue;
    }
    std::size_t k = tail_;
    lock.unlock();
    if (!failed_) write_file(k, ring_[k % ring_.size()].data());
    lock.lock();
    tail_++;
    if (producer_waits_ && (head_ - tail_ <= ring_.size() / 2 || failed_)) cv_.notify_all();
  }
}

bool WrittenBehind::write_file(std::size_t k, const std::uint32_t* words) {
  // Marked only on the other core: a handler on this one would wait for itself.
  bool other_core = thread_.joinable();
  if (other_core) busy = true;
  bool ok = false;
  if (!stop) {
    int fd = openat(dir_, number(k).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ok = fd >= 0 && write_all(fd, words, 4 * values_);
    ok = (fd < 0 || close(fd) == 0) && ok;
  }
  if (other_core) busy = false;
  if (!ok) failed_ = true;
  return ok;
}

bool WrittenBehind::finish() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(m_);
      closing_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  return !failed_;
}

}  // namespace frame

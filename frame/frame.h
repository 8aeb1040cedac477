// A frame in memory: one run of values allocated in one piece and owned
// alone. Frame files are big-endian float32 values, no header: the packed
// spectrum of one block of a real signal (walk.h). A `Frame` holds them as
// host values; `Words` as the file's 32-bit words, in the file's byte order,
// for work that turns them into host order only as it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "memory.h"

namespace frame {

// A frame never holds more values than a signed 32-bit count can name.
inline constexpr std::int64_t max_length = INT32_MAX;

template <class T>
class Values {
 public:
  Values() = default;
  // `length` zeroed values; fails the program when memory is short.
  explicit Values(std::int32_t length) {
    if (length <= 0) return;
    reserve(std::size_t(length));
    length_ = length;
  }

  T* data() { return static_cast<T*>(mem_.data()); }
  const T* data() const { return static_cast<const T*>(mem_.data()); }
  std::int32_t size() const { return length_; }
  T& operator[](std::size_t k) { return data()[k]; }
  T operator[](std::size_t k) const { return data()[k]; }
  std::span<T> values() { return {data(), std::size_t(length_)}; }
  std::span<const T> values() const { return {data(), std::size_t(length_)}; }

  // Room for at least `n` values, zeroed beyond what was there; the length
  // is unchanged. Fails the program when memory is short.
  void reserve(std::size_t n) { mem_.reserve(n * sizeof(T)); }
  // The same, false when memory is short.
  bool try_reserve(std::size_t n) { return mem_.try_reserve(n * sizeof(T)); }
  std::size_t capacity() const { return mem_.bytes() / sizeof(T); }
  // Sets the length within the capacity, and gives back what is no longer
  // needed.
  void resize(std::size_t n) {
    length_ = static_cast<std::int32_t>(n);
    mem_.fit(n * sizeof(T));
  }

 private:
  Memory mem_;
  std::int32_t length_ = 0;
};

// Host values: what the tools compute on and the viewer draws.
using Frame = Values<float>;
// The file's words, in its byte order.
using Words = Values<std::uint32_t>;

}  // namespace frame

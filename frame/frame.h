// A frame in memory: one run of float values in host order, allocated in
// one piece and owned alone. Frame files are big-endian float32 values, no
// header: the packed spectrum of one block of a real signal (bins.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace frame {

// A frame never holds more values than a signed 32-bit count can name.
inline constexpr std::int64_t max_length = INT32_MAX;

class Frame {
 public:
  Frame() = default;
  // A zeroed frame of `length` values; fails the program when memory is short.
  explicit Frame(std::int32_t length);
  Frame(Frame&& o) noexcept;
  Frame& operator=(Frame&& o) noexcept;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  ~Frame();

  float* data() { return data_; }
  const float* data() const { return data_; }
  std::int32_t size() const { return length_; }
  float& operator[](std::size_t k) { return data_[k]; }
  float operator[](std::size_t k) const { return data_[k]; }
  std::span<float> values() { return {data_, std::size_t(length_)}; }
  std::span<const float> values() const { return {data_, std::size_t(length_)}; }
  // The values seen as the file's 32-bit words.
  std::span<std::uint32_t> words() { return {reinterpret_cast<std::uint32_t*>(data_), std::size_t(length_)}; }

  // Room for at least `values` values, zeroed beyond what was there; the
  // length is unchanged. Fails the program when memory is short.
  void reserve(std::size_t values);
  std::size_t capacity() const { return capacity_ / 4; }
  // Sets the length within the capacity, and gives back what a frame held
  // whole no longer needs.
  void resize(std::size_t values);

 private:
  float* data_ = nullptr;
  std::int32_t length_ = 0;
  std::size_t capacity_ = 0;  // bytes
};

}  // namespace frame

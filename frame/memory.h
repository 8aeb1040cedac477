// The memory of a frame: one block, grown in place and owned alone. A frame
// read from a pipe grows by remapping, never by copying, and fresh pages come
// zeroed; under AddressSanitizer it is a heap block of its exact size, so a
// read one past the end is reported. And memory about to be filled whole,
// its pages set up at once.
#pragma once

#include <cstddef>
#include <span>

namespace frame {

// Frames are mapped, and files cut in two for two cores, by pages.
inline constexpr std::size_t page = 4096;
inline constexpr std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Sets up at once the pages of memory about to be filled whole, instead of
// a fault on each first touch (each a trap to the hypervisor on a
// paravirtualised guest); whether it could. Where the system cannot, or
// has no memory to give now, the pages fault in as they are touched.
bool populate(std::span<std::byte> memory);

class Memory {
 public:
  Memory() = default;
  Memory(Memory&& o) noexcept;
  Memory& operator=(Memory&& o) noexcept;
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;
  ~Memory();

  void* data() const { return data_; }
  std::size_t bytes() const { return bytes_; }
  // At least `bytes`, zeroed beyond what was there; fails the program when
  // memory is short. The second form says so instead.
  void reserve(std::size_t bytes);
  bool try_reserve(std::size_t bytes);
  // Gives back what is not needed beyond `bytes`, where the memory can.
  void fit(std::size_t bytes);

 private:
  void* data_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace frame

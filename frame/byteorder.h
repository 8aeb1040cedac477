// The file's byte order: big-endian 32-bit words, whatever the host's.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

namespace frame {

// Whether a file word's bytes are the reverse of the host's.
inline constexpr bool file_reversed = std::endian::native == std::endian::little;

// A file word as a host value, and back.
inline float from_file(std::uint32_t w) {
  if constexpr (file_reversed) w = std::byteswap(w);
  return std::bit_cast<float>(w);
}
inline std::uint32_t to_file(float v) {
  auto w = std::bit_cast<std::uint32_t>(v);
  if constexpr (file_reversed) w = std::byteswap(w);
  return w;
}

// Between file and host order, in place: the same operation both ways.
void swap_values(std::span<float> v);
void swap_words(std::span<std::uint32_t> w);

}  // namespace frame

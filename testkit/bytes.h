// Frame bytes as values and back: big-endian float32, whatever the host.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

inline std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The same bits, or both NaN: which NaN an operation on NaNs gives depends on
// the order the compiler picked for its operands.
inline bool same(float a, float b) { return bits(a) == bits(b) || (a != a && b != b); }

// Big-endian bytes of single-precision values, and back; trailing bytes
// form no value.
std::string be(const std::vector<float>& values);
std::string be_bits(const std::vector<std::uint32_t>& bits);
std::vector<std::uint32_t> bits_of(std::string_view bytes);
std::vector<float> values(std::string_view bytes);

}  // namespace testkit

#include "bytes.h"

#include <algorithm>

namespace harness {

std::string be_bits(const std::vector<std::uint32_t>& bits) {
  std::string s;
  for (auto b : bits)
    for (int sh = 24; sh >= 0; sh -= 8) s.push_back(char((b >> sh) & 0xff));
  return s;
}

std::string be(const std::vector<float>& values) {
  std::vector<std::uint32_t> b;
  for (float v : values) b.push_back(bits(v));
  return be_bits(b);
}

std::vector<std::uint32_t> bits_of(std::string_view bytes) {
  std::vector<std::uint32_t> v(bytes.size() / 4);
  const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
  for (std::size_t i = 0; i < v.size(); i++, b += 4)
    v[i] = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
  return v;
}

std::vector<float> values(std::string_view bytes) {
  auto b = bits_of(bytes);
  std::vector<float> v(b.size());
  std::transform(b.begin(), b.end(), v.begin(), [](std::uint32_t w) { return std::bit_cast<float>(w); });
  return v;
}

}  // namespace harness

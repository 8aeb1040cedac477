#include "bytes.h"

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
  for (std::size_t i = 0; i < v.size(); i++)
    for (std::size_t j = 0; j < 4; j++) v[i] = v[i] << 8 | std::uint8_t(bytes[4 * i + j]);
  return v;
}

std::vector<float> values(std::string_view bytes) {
  std::vector<float> v;
  for (auto b : bits_of(bytes)) v.push_back(std::bit_cast<float>(b));
  return v;
}

}  // namespace harness

/*
 * Converts single-precision values to big-endian bytes and back, shifting bits explicitly so the
 * host's byte order never matters.
 */
#include "bytes.h"

namespace testkit {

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

namespace {

// Reads the i-th group of four bytes, most significant byte first: the bytes 3F 80 00 00 give
// 0x3F800000 on any host. The caller keeps i below bytes.size() / 4.
std::uint32_t word(std::string_view bytes, std::size_t i) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data()) + 4 * i;
  return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

}  // namespace

std::vector<std::uint32_t> bits_of(std::string_view bytes) {
  std::vector<std::uint32_t> v(bytes.size() / 4);
  for (std::size_t i = 0; i < v.size(); i++) v[i] = word(bytes, i);
  return v;
}

std::vector<float> values(std::string_view bytes) {
  std::vector<float> v(bytes.size() / 4);
  for (std::size_t i = 0; i < v.size(); i++) v[i] = std::bit_cast<float>(word(bytes, i));
  return v;
}

}  // namespace testkit

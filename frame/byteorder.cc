#include "byteorder.h"

#include <cstddef>

#include "widest.h"

namespace frame {

// Cloned for wider vectors, where a byte shuffle swaps eight or sixteen
// values at once; the result is the same bits either way.
WIDEST void swap_words(std::span<std::uint32_t> w) {
  if constexpr (std::endian::native == std::endian::little)
    for (std::size_t i = 0; i < w.size(); i++) w[i] = std::byteswap(w[i]);
}

void swap_values(std::span<float> v) { swap_words({reinterpret_cast<std::uint32_t*>(v.data()), v.size()}); }

}  // namespace frame

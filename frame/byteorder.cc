#include "byteorder.h"

#include <cstddef>

namespace frame {

// Cloned for AVX2, where a byte shuffle swaps eight values at once; the
// result is the same bits either way.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void swap_words(std::span<std::uint32_t> w) {
  if constexpr (std::endian::native == std::endian::little)
    for (std::size_t i = 0; i < w.size(); i++) w[i] = std::byteswap(w[i]);
}

void swap_values(std::span<float> v) { swap_words({reinterpret_cast<std::uint32_t*>(v.data()), v.size()}); }

}  // namespace frame

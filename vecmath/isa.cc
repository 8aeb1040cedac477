// Which instruction set each thread's calls run on, and the count of
// values every thread left to the scalar call.
#include <algorithm>
#include <atomic>
#include <cstdint>

#include "kernels.h"
#include "vecmath.h"
#include "widest.h"

namespace vecmath {
namespace {

std::atomic<std::uint64_t> fallbacks{0};

Isa detect() {
#if VECMATH_HAVE_SLEEF
  // The levels the compiler's clones are chosen by (widest.h).
  __builtin_cpu_init();
  if (__builtin_cpu_supports(VECMATH_LEVEL_V4)) return Isa::avx512;
  if (__builtin_cpu_supports(VECMATH_LEVEL_V3)) return Isa::avx2;
  return Isa::sse2;
#else
  return Isa::scalar;
#endif
}

thread_local Isa active = host_isa();

}  // namespace

Isa active_isa() { return active; }

void count_fallbacks(std::size_t k) {
  if (k) fallbacks.fetch_add(k, std::memory_order_relaxed);
}

Isa host_isa() {
  static const Isa isa = detect();
  return isa;
}

Isa use_isa(Isa isa) {
  return active = std::min(isa, host_isa());
}

const char* isa_name(Isa isa) {
  constexpr const char* names[] = {"scalar", "sse2", "avx2", "avx512"};
  return names[int(isa)];
}

std::uint64_t scalar_fallbacks() { return fallbacks.load(std::memory_order_relaxed); }

}  // namespace vecmath

// The instruction sets loops run on, chosen once, when the program loads,
// by the host's x86-64 level: v4 (AVX-512), v3 (AVX2 and FMA) or the
// baseline (SSE2). Loops the compiler vectorises are cloned for each level
// (WIDEST); the vector math's own kernels are chosen at the same levels
// (host_isa, vecmath.h). The default build stays free of host-specific
// flags, and every clone computes the same bits, since each lane does the
// scalar operation and no clone contracts into FMA.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VECMATH_LEVEL_V4 "x86-64-v4"
#define VECMATH_LEVEL_V3 "x86-64-v3"
#define WIDEST __attribute__((target_clones("arch=" VECMATH_LEVEL_V4, "arch=" VECMATH_LEVEL_V3, "default")))
#else
#define WIDEST
#endif

// Loops that gain from wider vectors are cloned for the widest the host
// has, chosen once when the program loads: the default build stays free of
// host-specific flags. Every clone computes the same bits, since each lane
// does the scalar operation, and no clone contracts into FMA.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define FRAME_WIDEST __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define FRAME_WIDEST
#endif

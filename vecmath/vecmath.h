// Batched math library calls over contiguous arrays, several values at a
// time where the host has vector units, each value bit for bit the scalar
// expression named. An output may be the very array of an input (the same
// index), never an overlapping shift of it. Lengths must agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vecmath {

// out[i] = float(std::log(double(x[i])) * double(factor))
void log_scaled(std::span<const float> x, float factor, std::span<float> out);

// out[i] = float(std::atan2(double(y[i]), double(x[i])))
void atan2_exact(std::span<const float> y, std::span<const float> x, std::span<float> out);

// A bin's magnitude and phase added to their sums (average's fold):
//   mags[i] += float(std::sqrt(double(im[i] * im[i] + re[i] * re[i])))
//   phases[i] += float(std::atan2(double(im[i]), double(re[i])))
// the squares and their sum in float.
void add_magnitudes_and_phases(std::span<const float> re, std::span<const float> im, std::span<float> mags,
                               std::span<float> phases);

// Bins as they lie in a frame: pairs (re, im) of floats, each word's bytes
// reversed where `reversed` (a file's big-endian words on a little-endian
// host), so that a pass that reads them needs no copy in host order first.
struct Pairs {
  std::span<const std::uint32_t> words;  // two for each bin
  bool reversed;
  std::size_t size() const { return words.size() / 2; }
  float value(std::size_t k) const;  // the float of words[k]
};

// The same sums from bins as they lie; the sums must not overlap the words.
void add_magnitudes_and_phases(Pairs bins, std::span<float> mags, std::span<float> phases);

// Levels from bins as they lie, each written beside +0.0 in the words' byte
// order, two words a bin, as a converting tool writes them:
//   magnitude_levels:       out[2i] = magnitude(bin i)
//   magnitude_differences:  out[2i] = magnitude(bin i of a) - magnitude(bin i of b)
//   magnitude_logs:         out[2i] = float(std::log(double(magnitude(bin i))) * double(factor))
//   out[2i + 1] = +0.0
// with magnitude() as magnitude.h has it. Only whole blocks of bins, on
// hosts whose blocks pay (AVX-512): returns how many bins it wrote, from
// the first, the rest being the caller's. `out` may be the very words of
// an input; a and b are in one byte order.
std::size_t magnitude_levels(Pairs in, std::span<std::uint32_t> out);
std::size_t magnitude_differences(Pairs a, Pairs b, std::span<std::uint32_t> out);
std::size_t magnitude_logs(Pairs in, float factor, std::span<std::uint32_t> out);

// re[i] = float(std::cos(double(angle[i])) * double(mag[i]))
// im[i] = float(std::sin(double(angle[i])) * double(mag[i]))
void polar_exact(std::span<const float> angle, std::span<const float> mag,
                 std::span<float> re, std::span<float> im);

// Values computed by the scalar library call since the program started, in
// all threads: those the vector results could not vouch for, short tails,
// and everything on a host without vector units.
std::uint64_t scalar_fallbacks();

// The instruction sets the functions above can run on, narrowest first.
enum class Isa { scalar, sse2, avx2, avx512 };
const char* isa_name(Isa isa);

// The widest this host and this build offer.
Isa host_isa();

// The calling thread runs on `isa` from now on, or on host_isa() if that is
// narrower; returns the one chosen. For tests and benchmarks.
Isa use_isa(Isa isa);

// Which functions use_isa(isa) computes on vectors; the others run the plain
// loops below there, as on Isa::scalar.
struct OnVectors {
  bool log_scaled, atan2_exact, polar_exact;
};
OnVectors on_vectors(Isa isa);

// The plain loops: the reference, and what every other path must equal.
namespace scalar {
void log_scaled(std::span<const float> x, float factor, std::span<float> out);
void atan2_exact(std::span<const float> y, std::span<const float> x, std::span<float> out);
void add_magnitudes_and_phases(std::span<const float> re, std::span<const float> im, std::span<float> mags,
                               std::span<float> phases);
void polar_exact(std::span<const float> angle, std::span<const float> mag,
                 std::span<float> re, std::span<float> im);
}  // namespace scalar

}  // namespace vecmath

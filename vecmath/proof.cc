// The proof that the vector paths equal the scalar one: log_scaled for every
// float bit pattern (made a magnitude first, as decibel does), and the
// vector log within 2^-42 of the C library's, which its exactness rests on,
// for every positive normal float; atan2_exact for 2^30 structured and
// random pairs, so too the phases (and magnitudes) add_magnitudes_and_phases
// adds, from floats and from a frame's words, and the vector atan2 within its
// bound on those it takes; polar_exact for every angle in [-pi, pi] as
// average makes them, the 64 floats around each multiple of pi/2 up to 2^16
// either way and 2^27 more beyond, each with a random magnitude. Every
// instruction set of the host that computes a function on vectors is checked
// against one scalar result, on all cores. And the float root of every float.
//   vecmath_proof [log] [atan2] [polar] [sqrt]
#include "vecmath.h"

// The vector log and atan2 exist where the vector paths are built: x86-64
// with GCC.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PROOF_VECTOR_MATH 1
#include "vector_atan2.h"
#include "vector_log.h"
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

using namespace vecmath;

namespace {

constexpr std::size_t chunk = 1 << 16;
const float db = static_cast<float>(20.0 / std::log(10.0));
constexpr std::uint32_t pi_bits = 0x40490FDB;

std::vector<Isa> isas;  // those of the part being run
std::mutex print;
std::atomic<std::uint64_t> mismatches{0};

float from_bits(std::uint32_t u) { return std::bit_cast<float>(u); }
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// splitmix64: every chunk draws from a stream of its own, so a run is the
// same whatever the number of threads.
struct Rng {
  std::uint64_t s;
  std::uint64_t operator()() {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  std::uint32_t u32() { return std::uint32_t((*this)() >> 32); }
  int in(int lo, int hi) { return lo + int((*this)() % std::uint64_t(hi - lo + 1)); }
  float sign(float f) { return (*this)() & 1 ? -f : f; }
  float mant() { return from_bits(0x3F800000 | (u32() >> 9)); }  // [1, 2)
  // m 2^e, clamped into the float range, subnormals included.
  float scaled(int e) { return sign(std::ldexp(mant(), std::clamp(e, -149, 127))); }
};

void compare(const char* what, Isa isa, std::span<const float> got, std::span<const float> want,
             std::span<const float> in, std::span<const float> in2) {
  if (std::memcmp(got.data(), want.data(), got.size_bytes()) == 0) return;
  for (std::size_t i = 0; i < got.size(); i++) {
    if (bits(got[i]) == bits(want[i])) continue;
    if (mismatches++ < 20) {
      std::lock_guard l(print);
      std::printf("MISMATCH %s %s: %a %a (%08x %08x) -> %a (%08x), scalar %a (%08x)\n", what,
                  isa_name(isa), in[i], in2[i], bits(in[i]), bits(in2[i]), got[i], bits(got[i]),
                  want[i], bits(want[i]));
    }
  }
}

// NaNs where both are NaN, whatever their payloads: the roots' and the
// magnitudes', whose payloads hang on the order of two NaN operands in the
// machine code, not on the arithmetic.
void any_nan(std::span<float> got, std::span<const float> want) {
  for (std::size_t i = 0; i < got.size(); i++)
    if (std::isnan(got[i]) && std::isnan(want[i])) got[i] = want[i];
}

// Runs work(c) for every chunk c < chunks on all cores. Workers keep their
// buffers, thread_local: fresh ones would cost a mapping per chunk.
void spread(std::uint64_t chunks, const std::function<void(std::uint64_t)>& work) {
  std::atomic<std::uint64_t> next{0};
  auto worker = [&] {
    for (std::uint64_t c; (c = next++) < chunks;) work(c);
  };
  std::vector<std::jthread> pool(std::max(1u, std::thread::hardware_concurrency()));
  for (auto& t : pool) t = std::jthread(worker);
}

// The vector log's worst distance from the C library's, in units of 2^-52
// of the latter, and where, for each instruction set.
constexpr double log_bound = 1024;
struct Worst {
  double distance = 0;
  std::uint32_t at = 0;
  std::uint64_t values = 0;  // measured
};
constexpr std::uint64_t positive_normals = 0x7F800000 - 0x00800000;
Worst log_worst[4];  // under `print`

#if PROOF_VECTOR_MATH
template <int W>
[[gnu::always_inline]] inline void log_distances(Isa isa, const std::vector<float>& x) {
  Worst worst;
  for (std::size_t i = 0; i + W <= x.size(); i += W) {
    typename Lanes<W>::F v;
    std::memcpy(&v, &x[i], sizeof v);
    constexpr int H = W == 16 ? 8 : W;  // lanes of a vector of doubles
    typename LogLanes<H>::D got[W / H];
    log_lanes<W>(v, got);
    for (int l = 0; l < W; l++) {
      double want = std::log(double(x[i + l]));
      if (want == 0) continue;  // 1.0: +0.0 from both, at no relative distance
      double d = std::fabs(got[l / H][l % H] - want) / std::fabs(want) * 0x1p52;
      if (d > worst.distance) worst.distance = d, worst.at = bits(x[i + l]);
    }
  }
  std::lock_guard lock(print);
  Worst& all = log_worst[int(isa)];
  if (worst.distance > all.distance) all.distance = worst.distance, all.at = worst.at;
  all.values += x.size();
}
[[gnu::target("avx2,fma")]] void log_distances4(const std::vector<float>& x) { log_distances<4>(Isa::avx2, x); }
[[gnu::target("avx512f")]] void log_distances16(const std::vector<float>& x) { log_distances<16>(Isa::avx512, x); }
#endif

void run_log() {
  spread((std::uint64_t(1) << 32) / chunk, [](std::uint64_t c) {
    thread_local std::vector<float> x(chunk), want(chunk), got(chunk);
    for (std::size_t i = 0; i < chunk; i++) x[i] = std::fabs(from_bits(std::uint32_t(c * chunk + i)));
    scalar::log_scaled(x, db, want);
    for (Isa isa : isas) {
      use_isa(isa);
      log_scaled(x, db, got);
      compare("log", isa, got, want, x, x);
    }
#if PROOF_VECTOR_MATH
    // Each positive normal float once: those of the chunks with no sign.
    if (c * chunk < 0x00800000 || (c + 1) * chunk > 0x7F800000) return;
    for (Isa isa : isas) {
      if (isa == Isa::avx2) log_distances4(x);
      if (isa == Isa::avx512) log_distances16(x);
    }
#endif
  });
  for (Isa isa : isas) {
    const Worst& w = log_worst[int(isa)];
    std::printf("log    %s vector log against the library's: at most %.3f ulps (at %a), bound %g\n",
                isa_name(isa), w.distance, from_bits(w.at), log_bound);
    if (w.distance >= log_bound || w.values != positive_normals) {
      std::printf("MISMATCH log bound on %s: %llu of %llu floats measured\n", isa_name(isa),
                  (unsigned long long)w.values, (unsigned long long)positive_normals);
      mismatches++;
    }
  }
}

// The vector atan2's worst distance from the C library's atan2(|y|, x), in
// units of 2^-52 of the latter, over the pairs of normal floats below
// atan2_top that it is given.
struct PairWorst {
  double distance = 0;
  float y = 0, x = 0;
  std::uint64_t values = 0;  // measured
};
PairWorst atan2_worst;  // under `print`

#if PROOF_VECTOR_MATH
void measure_atan2(const std::vector<float>& y, const std::vector<float>& x) {
  thread_local std::vector<double> d;
  d.resize(y.size() / 16 * 16);
  atan2_distances(y.data(), x.data(), d.size(), d.data());
  PairWorst worst;
  auto in = [](float v) { return std::fabs(v) >= FLT_MIN && std::fabs(v) < atan2_top; };
  for (std::size_t i = 0; i < d.size(); i++) {
    if (!in(y[i]) || !in(x[i])) continue;
    if (d[i] > worst.distance) worst.distance = d[i], worst.y = y[i], worst.x = x[i];
    worst.values++;
  }
  std::lock_guard lock(print);
  std::uint64_t values = atan2_worst.values + worst.values;
  if (worst.distance > atan2_worst.distance) atan2_worst = worst;
  atan2_worst.values = values;
}
#endif

void make_pair(Rng& r, float& y, float& x) {
  switch (r() % 8) {
    case 0:  // anything: specials, subnormals, every size
      y = from_bits(r.u32()), x = from_bits(r.u32());
      break;
    case 1: {  // on an axis
      float z = r() & 1 ? r.sign(0.0f) : r.scaled(-149), v = from_bits(r.u32());
      if (r() & 1) y = z, x = v; else y = v, x = z;
      break;
    }
    case 2: {  // on a diagonal, or a few ulps off it
      float v = r.scaled(r.in(-160, 130));
      y = r.sign(v), x = r.sign(from_bits(bits(v) + r.in(-3, 3) * (r() & 1)));
      break;
    }
    case 3:
    case 4: {  // tiny and huge ratios
      int e = r.in(-130, 130);
      y = r.scaled(e + r.in(-280, 280) / 2), x = r.scaled(e - r.in(-280, 280) / 2);
      break;
    }
    case 5:  // subnormals
      y = r.scaled(r.in(-160, -120)), x = r() & 1 ? r.scaled(r.in(-160, -120)) : r.scaled(r.in(-30, 30));
      if (r() & 1) std::swap(y, x);
      break;
    case 6: {  // a ratio near where the vector atan2 changes centre
      float v = r.scaled(r.in(-20, 20)), t = float(r.in(0, 16) * 2 + 1) / 32 * (1 + float(r.in(-64, 64)) * 0x1p-20f);
      y = r.sign(v * std::min(t, 1.0f)), x = r.sign(v);
      if (r() & 1) std::swap(y, x);
      break;
    }
    default:  // the values of spectra
      y = r.scaled(r.in(-20, 20)), x = r.scaled(r.in(-20, 20));
  }
}

void run_atan2() {
  spread((std::uint64_t(1) << 30) / chunk, [](std::uint64_t c) {
    Rng r{c * 0x2545F4914F6CDD1D + 1};
    thread_local std::vector<float> y(chunk), x(chunk), want(chunk), got(chunk), mag(chunk), want_mag(chunk);
    thread_local std::vector<std::uint32_t> words(2 * chunk);
    for (std::size_t i = 0; i < chunk; i++) make_pair(r, y[i], x[i]);
    scalar::atan2_exact(y, x, want);
    for (Isa isa : isas) {
      use_isa(isa);
      atan2_exact(y, x, got);
      compare("atan2", isa, got, want, y, x);
    }
    // The same pairs as a bin's parts, added to sums of zero.
    std::fill(want.begin(), want.end(), 0.0f);
    std::fill(want_mag.begin(), want_mag.end(), 0.0f);
    scalar::add_magnitudes_and_phases(x, y, want_mag, want);
    for (Isa isa : isas) {
      use_isa(isa);
      std::fill(got.begin(), got.end(), 0.0f);
      std::fill(mag.begin(), mag.end(), 0.0f);
      add_magnitudes_and_phases(x, y, mag, got);
      compare("phase", isa, got, want, y, x);
      any_nan(mag, want_mag);
      compare("magnitude", isa, mag, want_mag, y, x);
      // From the words of a frame file on a little-endian host, as average reads them.
      for (std::size_t i = 0; i < chunk; i++) {
        words[2 * i] = std::byteswap(bits(x[i]));
        words[2 * i + 1] = std::byteswap(bits(y[i]));
      }
      std::fill(got.begin(), got.end(), 0.0f);
      std::fill(mag.begin(), mag.end(), 0.0f);
      add_magnitudes_and_phases(Pairs{words, true}, mag, got);
      compare("phase of pairs", isa, got, want, y, x);
      any_nan(mag, want_mag);
      compare("magnitude of pairs", isa, mag, want_mag, y, x);
    }
#if PROOF_VECTOR_MATH
    if (std::find(isas.begin(), isas.end(), Isa::avx512) != isas.end()) measure_atan2(y, x);
#endif
  });
  if (atan2_worst.values == 0) return;
  std::printf("atan2  avx512 vector atan2 against the library's: at most %.3f ulps (at %a, %a) over %llu pairs, "
              "bound %g\n",
              atan2_worst.distance, atan2_worst.y, atan2_worst.x, (unsigned long long)atan2_worst.values,
              atan2_ulps);
  if (atan2_worst.distance >= atan2_ulps) {
    std::printf("MISMATCH atan2 bound\n");
    mismatches++;
  }
}

float magnitude(Rng& r) {
  switch (r() % 4) {
    case 0: return from_bits(r.u32() & 0x7FFFFFFF);  // any, specials included
    case 1: return from_bits(r.u32());               // negative too
    default: return std::fabs(r.scaled(r.in(-30, 30)));
  }
}

// Angles 0 .. pi_bits of each sign; then the floats nearest each multiple
// of pi/2 beyond pi and below 2^16 of each sign, where the sine or the
// cosine is smallest and its error, relative to it, largest; then random
// others.
constexpr std::uint64_t turn_chunks = (std::uint64_t(pi_bits) + 1 + chunk - 1) / chunk;
constexpr int neighbours = 32;                  // floats on each side
constexpr std::uint64_t quarter_turns = 41721;  // the last multiple below 2^16
constexpr std::uint64_t per_chunk = chunk / (2 * neighbours);
constexpr std::uint64_t near_chunks = (quarter_turns - 2 + per_chunk - 1) / per_chunk;
constexpr double near_values = 2.0 * double(quarter_turns - 2) * 2 * neighbours;
constexpr std::uint64_t beyond_chunks = (std::uint64_t(1) << 27) / chunk;
static_assert(quarter_turns * 1.5707963267948966 < 0x1p16 &&
              (quarter_turns + 1) * 1.5707963267948966 > 0x1p16);

void run_polar() {
  spread(2 * turn_chunks + 2 * near_chunks + beyond_chunks, [](std::uint64_t c) {
    Rng r{c * 0x5851F42D4C957F2D + 7};
    thread_local std::vector<float> a, m, re, im, wre, wim;
    a.clear(), m.clear();
    if (c < 2 * turn_chunks) {
      std::uint32_t sign = c < turn_chunks ? 0 : 0x80000000;
      for (std::uint64_t u = (c % turn_chunks) * chunk; u < (c % turn_chunks + 1) * chunk && u <= pi_bits; u++)
        a.push_back(from_bits(std::uint32_t(u) | sign));
    } else if (c < 2 * turn_chunks + 2 * near_chunks) {
      std::uint64_t d = c - 2 * turn_chunks, first = 3 + d % near_chunks * per_chunk;
      std::uint32_t sign = d < near_chunks ? 0 : 0x80000000;
      for (std::uint64_t k = first; k < first + per_chunk && k <= quarter_turns; k++) {
        std::uint32_t mid = bits(float(double(k) * 1.5707963267948966));
        for (int j = -neighbours; j < neighbours; j++) a.push_back(from_bits((mid + j) | sign));
      }
    } else {
      for (std::size_t i = 0; i < chunk; i++)
        a.push_back(r() & 1 ? from_bits(r.u32()) : r.sign(r.mant() * 0x1p17f * (r.u32() * 0x1p-32f)));
    }
    for (std::size_t i = 0; i < a.size(); i++) m.push_back(magnitude(r));
    std::size_t n = a.size();
    re.resize(n), im.resize(n), wre.resize(n), wim.resize(n);
    scalar::polar_exact(a, m, wre, wim);
    for (Isa isa : isas) {
      use_isa(isa);
      polar_exact(a, m, re, im);
      compare("cos", isa, re, wre, a, m);
      compare("sin", isa, im, wim, a, m);
    }
  });
}

// The magnitudes' root: float(sqrt(double(s))) is AVX-512's float root of
// s, for every float s, which average's fold takes instead.
#if PROOF_VECTOR_MATH
[[gnu::target("avx512f")]] void float_roots(const float* s, float* out, std::size_t n) {
  for (std::size_t i = 0; i < n; i += 16)
    _mm512_storeu_ps(out + i, _mm512_maskz_sqrt_ps(0xFFFF, _mm512_loadu_ps(s + i)));
}
#endif

void run_sqrt() {
#if PROOF_VECTOR_MATH
  spread((std::uint64_t(1) << 32) / chunk, [](std::uint64_t c) {
    thread_local std::vector<float> s(chunk), want(chunk), got(chunk);
    for (std::size_t i = 0; i < chunk; i++) {
      s[i] = from_bits(std::uint32_t(c * chunk + i));
      want[i] = static_cast<float>(std::sqrt(static_cast<double>(s[i])));
    }
    float_roots(s.data(), got.data(), chunk);
    any_nan(got, want);
    compare("sqrt", Isa::avx512, got, want, s, s);
  });
#endif
}

struct Part {
  const char* name;
  void (*run)();
  double values;  // per instruction set
  bool OnVectors::*fn;  // none: AVX-512's own instructions
};

// The instruction sets of the host that run `p` on vectors: elsewhere the
// plain loop serves, and there is nothing to prove.
std::vector<Isa> vector_isas(const Part& p) {
  std::vector<Isa> v;
  if (!p.fn) {
#if PROOF_VECTOR_MATH
    if (host_isa() == Isa::avx512) v.push_back(Isa::avx512);
#endif
    return v;
  }
  for (int i = int(Isa::sse2); i <= int(host_isa()); i++)
    if (on_vectors(Isa(i)).*p.fn) v.push_back(Isa(i));
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  const Part parts[] = {
      {"log", run_log, 0x1p32, &OnVectors::log_scaled},
      {"atan2", run_atan2, 0x1p30, &OnVectors::atan2_exact},
      {"polar", run_polar,
       2.0 * (2 * (double(pi_bits) + 1) + near_values + double(beyond_chunks * chunk)),
       &OnVectors::polar_exact},
      {"sqrt", run_sqrt, 0x1p32, nullptr},
  };
  std::printf("host: %s; threads: %u\n", isa_name(host_isa()),
              std::max(1u, std::thread::hardware_concurrency()));
  for (const Part& p : parts) {
    bool want = argc == 1;
    for (int i = 1; i < argc; i++) want |= std::string_view(argv[i]) == p.name;
    if (!want) continue;
    isas = vector_isas(p);
    std::printf("%-6s on vectors with:", p.name);
    for (Isa isa : isas) std::printf(" %s", isa_name(isa));
    std::printf(isas.empty() ? " none, nothing to prove\n" : "\n");
    if (isas.empty()) continue;
    auto t0 = std::chrono::steady_clock::now();
    std::uint64_t f0 = scalar_fallbacks(), m0 = mismatches;
    p.run();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double f = double(scalar_fallbacks() - f0) / double(isas.size());
    std::printf("%-6s %.4g values x %zu sets: %llu differ; scalar path %.0f per set (%.2e); %.1f s\n",
                p.name, p.values, isas.size(), (unsigned long long)(mismatches - m0), f,
                f / p.values, s);
    std::fflush(stdout);
  }
  if (mismatches) {
    std::printf("FAILED: %llu values differ\n", (unsigned long long)mismatches.load());
    return 1;
  }
  std::puts("all equal");
  return 0;
}

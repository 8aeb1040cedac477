#include "vecmath.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

#if FRAME_HAVE_SLEEF
#include <immintrin.h>
#endif

namespace frame {
namespace {

std::atomic<std::uint64_t> fallbacks{0};

// The expressions themselves, one value each. Each is compiled once, so
// that every path shares its code: which NaN a product of two NaNs gives
// depends on the order of the operands in the machine code.
[[gnu::noinline]] float log1(float x, float factor) {
  return static_cast<float>(std::log(static_cast<double>(x)) * static_cast<double>(factor));
}
[[gnu::noinline]] float atan21(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
[[gnu::noinline]] float cos1(float angle, float mag) {
  return static_cast<float>(std::cos(static_cast<double>(angle)) * static_cast<double>(mag));
}
[[gnu::noinline]] float sin1(float angle, float mag) {
  return static_cast<float>(std::sin(static_cast<double>(angle)) * static_cast<double>(mag));
}

// A kernel takes raw arrays of n values each and returns how many values
// it computed with the scalar call (polar: each of re and im counts).
struct Kernels {
  std::size_t (*log)(const float*, float, float*, std::size_t);
  std::size_t (*atan2)(const float*, const float*, float*, std::size_t);
  std::size_t (*polar)(const float*, const float*, float*, float*, std::size_t);
};

std::size_t log_scalar(const float* x, float factor, float* out, std::size_t n) {
  for (std::size_t i = 0; i < n; i++) out[i] = log1(x[i], factor);
  return n;
}
std::size_t atan2_scalar(const float* y, const float* x, float* out, std::size_t n) {
  for (std::size_t i = 0; i < n; i++) out[i] = atan21(y[i], x[i]);
  return n;
}
std::size_t polar_scalar(const float* angle, const float* mag, float* re, float* im,
                         std::size_t n) {
  for (std::size_t i = 0; i < n; i++) {
    float a = angle[i], m = mag[i];  // re and im may be angle and mag
    re[i] = cos1(a, m);
    im[i] = sin1(a, m);
  }
  return 2 * n;
}

#if FRAME_HAVE_SLEEF

// Why a kept value is exact. SLEEF's _u10 functions are within 1 ulp of the
// true value, and so are glibc's log, atan2, sin and cos; allowing 16 ulps
// each, the vector result and the library's differ by at most 2^-47 of
// their size. Both are multiplied by the same double and rounded, which
// adds 2^-53 each, so the library's product lies within 2^-46 |p| of ours,
// p: within 128 ulps of p. Rounding to float drops p's low 29 bits and
// turns at their halfway point, 2^28, from one float to the next; the next
// turns are 2^29 ulps away (2^27 below a power of two). So where those bits
// are more than `slack` ulps from 2^28 and p lies in the normal float
// range, the library's product rounds to the float ours does.
// The bounds are relative, which holds down to SLEEF's absolute floor of
// DBL_MIN, and every value kept is far above it: inputs are normal floats
// (angles below 2^16 in size), so |log x| >= 2^-24, |atan2| >= 2^-254,
// |sin a| >= 2^-127 and |cos a| > 2^-28 (no such float comes nearer a
// zero of the cosine). Zero, subnormal, infinite and NaN inputs and
// results go to the scalar call.
constexpr int slack = 256;

// SLEEF's entry points for each instruction set (its header declares
// them only when the build itself targets that set).
#define AVX2 [[gnu::target("avx2,fma")]]
#define AVX512 [[gnu::target("avx512f")]]
extern "C" {
struct Sleef___m128d_2 { __m128d x, y; };
struct Sleef___m256d_2 { __m256d x, y; };
struct Sleef___m512d_2 { __m512d x, y; };
AVX512 __m512d Sleef_logd8_u10avx512f(__m512d);
__m128d Sleef_atan2d2_u10sse2(__m128d, __m128d);
AVX2 __m256d Sleef_atan2d4_u10avx2(__m256d, __m256d);
AVX512 __m512d Sleef_atan2d8_u10avx512f(__m512d, __m512d);
Sleef___m128d_2 Sleef_sincosd2_u10sse2(__m128d);  // x the sine, y the cosine
AVX2 Sleef___m256d_2 Sleef_sincosd4_u10avx2(__m256d);
AVX512 Sleef___m512d_2 Sleef_sincosd8_u10avx512f(__m512d);
}

// Lanes of W doubles, W floats, W 64-bit and W 32-bit integers.
typedef double d2 __attribute__((vector_size(16)));
typedef float f2 __attribute__((vector_size(8)));
typedef long long l2 __attribute__((vector_size(16)));
typedef int i2 __attribute__((vector_size(8)));
typedef double d4 __attribute__((vector_size(32)));
typedef float f4 __attribute__((vector_size(16)));
typedef long long l4 __attribute__((vector_size(32)));
typedef int i4 __attribute__((vector_size(16)));
typedef double d8 __attribute__((vector_size(64)));
typedef float f8 __attribute__((vector_size(32)));
typedef long long l8 __attribute__((vector_size(64)));
typedef int i8 __attribute__((vector_size(32)));

// Each instruction set: its calls into SLEEF and its mask of one bit per
// lane, in functions of the set's own target, which GCC inlines into the
// kernel of that set once the generic code below is inlined there.
struct Sse2 {
  using D = d2; using F = f2; using L = l2; using I = i2;
  static void atan2(const D* y, const D* x, D* out) {
    *out = D(Sleef_atan2d2_u10sse2(__m128d(*y), __m128d(*x)));
  }
  static void sincos(const D* a, D* s, D* c) {
    auto r = Sleef_sincosd2_u10sse2(__m128d(*a));
    *s = D(r.x), *c = D(r.y);
  }
  static unsigned mask(const I* m) { return ((*m)[0] & 1) | ((*m)[1] & 2); }
};
struct Avx2 {
  using D = d4; using F = f4; using L = l4; using I = i4;
  AVX2 static void atan2(const D* y, const D* x, D* out) {
    *out = D(Sleef_atan2d4_u10avx2(__m256d(*y), __m256d(*x)));
  }
  AVX2 static void sincos(const D* a, D* s, D* c) {
    auto r = Sleef_sincosd4_u10avx2(__m256d(*a));
    *s = D(r.x), *c = D(r.y);
  }
  AVX2 static unsigned mask(const I* m) { return _mm_movemask_ps(__m128(*m)); }
};
struct Avx512 {
  using D = d8; using F = f8; using L = l8; using I = i8;
  AVX512 static void log(const D* x, D* out) { *out = D(Sleef_logd8_u10avx512f(__m512d(*x))); }
  AVX512 static void atan2(const D* y, const D* x, D* out) {
    *out = D(Sleef_atan2d8_u10avx512f(__m512d(*y), __m512d(*x)));
  }
  AVX512 static void sincos(const D* a, D* s, D* c) {
    auto r = Sleef_sincosd8_u10avx512f(__m512d(*a));
    *s = D(r.x), *c = D(r.y);
  }
  AVX512 static unsigned mask(const I* m) { return _mm256_movemask_ps(__m256(*m)); }
};

// What follows is only ever inlined into the kernels of one instruction
// set below, so no vector crosses a call of another ABI (hence -Wno-psabi).
#define LANES [[gnu::always_inline]] inline

// Comparisons are made on 32-bit lanes, which every instruction set
// compares: GCC splits wider ones into scalars when inlining templates.
template <class V>
LANES typename V::I low29(typename V::D v) {
  return __builtin_convertvector(typename V::L(v) & ((1LL << 29) - 1), typename V::I);
}
// The upper half of a double, sign cleared: its order is that of sizes.
template <class V>
LANES typename V::I size(typename V::D v) {
  return __builtin_convertvector(typename V::L(v) >> 32, typename V::I) & 0x7FFFFFFF;
}
constexpr int size_of(double d) { return int(std::bit_cast<unsigned long long>(d) >> 32); }
constexpr int tiny = size_of(FLT_MIN);         // 2^-126
constexpr int huge = size_of(FLT_MAX) - 1;     // just below FLT_MAX
constexpr int wide_angle = size_of(0x1p16);    // 2^16

// Lanes whose size is outside [lo, hi) in upper halves, NaN included.
template <class V>
LANES typename V::I outside(typename V::D v, int lo, int hi) {
  auto s = size<V>(v);
  return (s < lo) | (s >= hi);
}

// Lanes whose float is not vouched for: see the comment on `slack`.
template <class V>
LANES typename V::I doubtful(typename V::D p) {
  auto t = (low29<V>(p) - (1 << 28) + slack) & ((1 << 29) - 1);
  return (t <= 2 * slack) | outside<V>(p, tiny, huge);
}

// W values of the array, or the first n with the rest filled with 1.0.
template <class V>
LANES typename V::F load(const float* p, std::size_t n) {
  typename V::F v = typename V::F{} + 1.0f;
  std::memcpy(&v, p, n * sizeof(float));
  return v;
}
template <class V>
LANES typename V::D wide(typename V::F v) { return __builtin_convertvector(v, typename V::D); }
template <class V>
LANES void store(float* p, typename V::D v, std::size_t n) {
  typename V::F f = __builtin_convertvector(v, typename V::F);
  std::memcpy(p, &f, n * sizeof(float));
}
// The lanes of mask m among the first n.
template <class V>
LANES unsigned lanes(typename V::I m, std::size_t n) {
  return V::mask(&m) & ((2u << (n - 1)) - 1);
}

// One block of n <= W values each. Inputs are loaded before anything is
// stored, so an output may be an input.
template <class V>
LANES std::size_t log_block(const float* x, float factor, float* out, std::size_t n) {
  using D = typename V::D;
  auto xf = load<V>(x, n);
  D xd = wide<V>(xf);
  D v;
  V::log(&xd, &v);
  D p = v * double(factor);
  store<V>(out, p, n);
  unsigned redo = lanes<V>(outside<V>(xd, tiny, huge) | doubtful<V>(p), n);
  std::size_t k = 0;
  for (; redo; redo &= redo - 1, k++) {
    int i = std::countr_zero(redo);
    out[i] = log1(xf[i], factor);
  }
  return k;
}

template <class V>
LANES std::size_t atan2_block(const float* y, const float* x, float* out, std::size_t n) {
  using D = typename V::D;
  auto yf = load<V>(y, n), xf = load<V>(x, n);
  D yd = wide<V>(yf), xd = wide<V>(xf);
  D p;
  V::atan2(&yd, &xd, &p);
  store<V>(out, p, n);
  auto bad = outside<V>(yd, tiny, huge) | outside<V>(xd, tiny, huge) | doubtful<V>(p);
  unsigned redo = lanes<V>(bad, n);
  std::size_t k = 0;
  for (; redo; redo &= redo - 1, k++) {
    int i = std::countr_zero(redo);
    out[i] = atan21(yf[i], xf[i]);
  }
  return k;
}

template <class V>
LANES std::size_t polar_block(const float* angle, const float* mag, float* re, float* im,
                              std::size_t n) {
  using D = typename V::D;
  auto af = load<V>(angle, n), mf = load<V>(mag, n);
  D ad = wide<V>(af), md = wide<V>(mf);
  D sin, cos;
  V::sincos(&ad, &sin, &cos);
  D pr = cos * md, pi = sin * md;
  store<V>(re, pr, n);
  store<V>(im, pi, n);
  auto in = outside<V>(ad, tiny, wide_angle) | outside<V>(md, tiny, huge);
  unsigned redo_re = lanes<V>(in | doubtful<V>(pr), n);
  unsigned redo_im = lanes<V>(in | doubtful<V>(pi), n);
  std::size_t k = 0;
  for (; redo_re; redo_re &= redo_re - 1, k++) {
    int i = std::countr_zero(redo_re);
    re[i] = cos1(af[i], mf[i]);
  }
  for (; redo_im; redo_im &= redo_im - 1, k++) {
    int i = std::countr_zero(redo_im);
    im[i] = sin1(af[i], mf[i]);
  }
  return k;
}

template <class V>
constexpr std::size_t W = sizeof(typename V::D) / sizeof(double);

template <class V>
LANES std::size_t log_lanes(const float* x, float factor, float* out, std::size_t n) {
  std::size_t i = 0, k = 0;
  for (; i + W<V> <= n; i += W<V>) k += log_block<V>(x + i, factor, out + i, W<V>);
  if (i < n) k += log_block<V>(x + i, factor, out + i, n - i);
  return k;
}
template <class V>
LANES std::size_t atan2_lanes(const float* y, const float* x, float* out, std::size_t n) {
  std::size_t i = 0, k = 0;
  for (; i + W<V> <= n; i += W<V>) k += atan2_block<V>(y + i, x + i, out + i, W<V>);
  if (i < n) k += atan2_block<V>(y + i, x + i, out + i, n - i);
  return k;
}
template <class V>
LANES std::size_t polar_lanes(const float* a, const float* m, float* re, float* im,
                              std::size_t n) {
  std::size_t i = 0, k = 0;
  for (; i + W<V> <= n; i += W<V>) k += polar_block<V>(a + i, m + i, re + i, im + i, W<V>);
  if (i < n) k += polar_block<V>(a + i, m + i, re + i, im + i, n - i);
  return k;
}

// The kernels of each instruction set, chosen at run time: the default
// build carries no host-specific flags. SLEEF's log is no faster than
// glibc's below AVX-512, so there the scalar loop serves.
#define KERNELS(V, isa)                                                                       \
  isa std::size_t atan2_##V(const float* y, const float* x, float* o, std::size_t n) {        \
    return atan2_lanes<V>(y, x, o, n);                                                        \
  }                                                                                           \
  isa std::size_t polar_##V(const float* a, const float* m, float* re, float* im, std::size_t n) { \
    return polar_lanes<V>(a, m, re, im, n);                                                   \
  }
KERNELS(Sse2, )
KERNELS(Avx2, AVX2)
KERNELS(Avx512, AVX512)
#undef KERNELS
AVX512 std::size_t log_Avx512(const float* x, float f, float* o, std::size_t n) {
  return log_lanes<Avx512>(x, f, o, n);
}

#endif  // FRAME_HAVE_SLEEF

constexpr Kernels table[] = {
    {log_scalar, atan2_scalar, polar_scalar},
#if FRAME_HAVE_SLEEF
    {log_scalar, atan2_Sse2, polar_Sse2},
    {log_scalar, atan2_Avx2, polar_Avx2},
    {log_Avx512, atan2_Avx512, polar_Avx512},
#endif
};

Isa detect() {
#if FRAME_HAVE_SLEEF
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return Isa::avx512;
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return Isa::avx2;
  return Isa::sse2;
#else
  return Isa::scalar;
#endif
}

thread_local const Kernels* active = &table[int(host_isa())];

void count(std::size_t k) {
  if (k) fallbacks.fetch_add(k, std::memory_order_relaxed);
}

}  // namespace

Isa host_isa() {
  static const Isa isa = detect();
  return isa;
}

Isa use_isa(Isa isa) {
  isa = std::min(isa, host_isa());
  active = &table[int(isa)];
  return isa;
}

const char* isa_name(Isa isa) {
  constexpr const char* names[] = {"scalar", "sse2", "avx2", "avx512"};
  return names[int(isa)];
}

std::uint64_t scalar_fallbacks() { return fallbacks.load(std::memory_order_relaxed); }

void log_scaled(std::span<const float> x, float factor, std::span<float> out) {
  count(active->log(x.data(), factor, out.data(), x.size()));
}

void atan2_exact(std::span<const float> y, std::span<const float> x, std::span<float> out) {
  count(active->atan2(y.data(), x.data(), out.data(), y.size()));
}

void polar_exact(std::span<const float> angle, std::span<const float> mag,
                 std::span<float> re, std::span<float> im) {
  count(active->polar(angle.data(), mag.data(), re.data(), im.data(), angle.size()));
}

namespace scalar {
void log_scaled(std::span<const float> x, float factor, std::span<float> out) {
  log_scalar(x.data(), factor, out.data(), x.size());
}
void atan2_exact(std::span<const float> y, std::span<const float> x, std::span<float> out) {
  atan2_scalar(y.data(), x.data(), out.data(), y.size());
}
void polar_exact(std::span<const float> angle, std::span<const float> mag,
                 std::span<float> re, std::span<float> im) {
  polar_scalar(angle.data(), mag.data(), re.data(), im.data(), angle.size());
}
}  // namespace scalar

}  // namespace frame

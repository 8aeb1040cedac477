#include "vecmath.h"

#include <gtest/gtest.h>

// The vector atan2 exists where the vector paths are built: x86-64 with GCC.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TEST_VECTOR_ATAN2 1
#include "vector_atan2.h"
#endif

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "magnitude.h"

using namespace vecmath;

namespace {

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
float from_bits(std::uint32_t u) { return std::bit_cast<float>(u); }

const float db = static_cast<float>(20.0 / std::log(10.0));
const float pi = static_cast<float>(std::atan(1.0) * 4.0);
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Values where paths part: zeros, subnormals, the normal range's ends,
// rounding neighbours of 1 and of the quarter turns, specials.
std::vector<float> specials() {
  std::vector<float> v;
  for (float f : {0.0f, FLT_TRUE_MIN, 3 * FLT_TRUE_MIN, FLT_MIN / 3, std::nextafter(FLT_MIN, 0.0f),
                  FLT_MIN, 1e-30f, 1e-10f, 0x1p-24f, 0.5f, 1.0f, std::nextafter(1.0f, 0.0f),
                  std::nextafter(1.0f, 2.0f), 2.0f, 3.0f, 10.0f, 1000.0f, pi / 2, pi,
                  std::nextafter(pi, 4.0f), 2 * pi, 1e10f, 0x1p16f, std::nextafter(0x1p16f, inf),
                  1e30f, FLT_MAX, inf, nan})
    for (float s : {f, -f}) v.push_back(s);
  return v;
}

// Every pair of specials, then rising and falling ratios of many sizes.
void pairs(std::vector<float>& y, std::vector<float>& x, std::mt19937& rng) {
  auto sp = specials();
  for (float a : sp)
    for (float b : sp) y.push_back(a), x.push_back(b);
  std::uniform_real_distribution<float> mant(1.0f, 2.0f);
  for (int e = -300; e <= 300; e++)
    for (int k = 0; k < 64; k++) {
      float a = mant(rng) * (rng() & 1 ? 1 : -1), b = mant(rng) * (rng() & 1 ? 1 : -1);
      int ea = e / 2, eb = ea - e;  // exponents differ by e
      y.push_back(std::ldexp(a, std::clamp(ea, -149, 127)));
      x.push_back(std::ldexp(b, std::clamp(eb, -149, 127)));
    }
}

// Random bit patterns (every class of value) and plain values of the sizes
// spectra have, in equal shares.
std::vector<float> randoms(std::size_t n, std::mt19937& rng) {
  std::vector<float> v(n);
  std::uniform_real_distribution<float> plain(-1000.0f, 1000.0f);
  for (std::size_t i = 0; i < n; i++) v[i] = i & 1 ? from_bits(rng()) : plain(rng);
  return v;
}

// Where two results differ, with the inputs that gave them; with
// `any_nan`, NaNs of any payload count as one (a sum's payload hangs on the
// order of two NaN operands in the machine code, not on the arithmetic).
constexpr bool any_nan = true;
::testing::AssertionResult same(const std::vector<float>& got, const std::vector<float>& want,
                                const std::vector<float>& in, const std::vector<float>& in2, bool nans = false) {
  for (std::size_t i = 0; i < got.size(); i++)
    if (bits(got[i]) != bits(want[i]) && !(nans && std::isnan(got[i]) && std::isnan(want[i])))
      return ::testing::AssertionFailure()
             << "at " << i << ": inputs " << std::hexfloat << in[i] << ", " << in2[i] << " give "
             << got[i] << " (" << std::hex << bits(got[i]) << "), scalar " << want[i] << " ("
             << bits(want[i]) << ")";
  return ::testing::AssertionSuccess();
}

// Bins as they would lie in a frame, each word's bytes reversed or not.
Pairs as_pairs(const std::vector<float>& re, const std::vector<float>& im, bool reversed) {
  thread_local std::vector<std::uint32_t> words;
  words.clear();
  for (std::size_t i = 0; i < re.size(); i++)
    for (float f : {re[i], im[i]}) words.push_back(reversed ? std::byteswap(bits(f)) : bits(f));
  return {words, reversed};
}

class Vecmath : public ::testing::TestWithParam<Isa> {
 protected:
  void SetUp() override {
    if (use_isa(GetParam()) != GetParam()) GTEST_SKIP() << "host lacks " << isa_name(GetParam());
  }
  void TearDown() override { use_isa(host_isa()); }

  void check_log(const std::vector<float>& x, float factor = db) {
    std::vector<float> got(x.size()), want(x.size());
    log_scaled(x, factor, got);
    scalar::log_scaled(x, factor, want);
    EXPECT_TRUE(same(got, want, x, x));
    std::vector<float> inplace = x;
    log_scaled(inplace, factor, inplace);
    EXPECT_TRUE(same(inplace, want, x, x));
  }
  void check_atan2(const std::vector<float>& y, const std::vector<float>& x) {
    std::vector<float> got(x.size()), want(x.size());
    atan2_exact(y, x, got);
    scalar::atan2_exact(y, x, want);
    EXPECT_TRUE(same(got, want, y, x));
    std::vector<float> inplace = x;
    atan2_exact(y, inplace, inplace);
    EXPECT_TRUE(same(inplace, want, y, x));
  }
  // Added to sums of any value; from the bins as they lie, in either byte
  // order; and in place: the sums the parts themselves.
  void check_sums(const std::vector<float>& re, const std::vector<float>& im, std::mt19937& rng) {
    const std::vector<float> start_mag = randoms(re.size(), rng), start_phase = randoms(re.size(), rng);
    std::vector<float> mag = start_mag, phase = start_phase, want_mag = mag, want_phase = phase;
    add_magnitudes_and_phases(re, im, mag, phase);
    scalar::add_magnitudes_and_phases(re, im, want_mag, want_phase);
    EXPECT_TRUE(same(mag, want_mag, re, im, any_nan));
    EXPECT_TRUE(same(phase, want_phase, re, im, any_nan));
    for (bool reversed : {false, true}) {
      std::vector<float> pmag = start_mag, pphase = start_phase;
      add_magnitudes_and_phases(as_pairs(re, im, reversed), pmag, pphase);
      EXPECT_TRUE(same(pmag, want_mag, re, im, any_nan)) << "reversed " << reversed;
      EXPECT_TRUE(same(pphase, want_phase, re, im, any_nan)) << "reversed " << reversed;
    }
    std::vector<float> a = re, b = im, want_a = re, want_b = im;
    add_magnitudes_and_phases(a, b, a, b);
    scalar::add_magnitudes_and_phases(re, im, want_a, want_b);
    EXPECT_TRUE(same(a, want_a, re, im, any_nan));
    EXPECT_TRUE(same(b, want_b, re, im, any_nan));
  }
  void check_polar(const std::vector<float>& a, const std::vector<float>& m) {
    std::vector<float> re(a.size()), im(a.size()), wre(a.size()), wim(a.size());
    polar_exact(a, m, re, im);
    scalar::polar_exact(a, m, wre, wim);
    EXPECT_TRUE(same(re, wre, a, m));
    EXPECT_TRUE(same(im, wim, a, m));
    std::vector<float> a2 = a, m2 = m;
    polar_exact(a2, m2, a2, m2);
    EXPECT_TRUE(same(a2, wre, a, m));
    EXPECT_TRUE(same(m2, wim, a, m));
  }
};

TEST_P(Vecmath, KnownLevelsAndAngles) {
  std::vector<float> x{1.0f, 10.0f, 0.5f, 1000.0f, 5.0f, 0.0f, inf, -10.0f, nan}, level(9);
  log_scaled(x, db, level);
  std::vector<float> want{0.0f, 20.0f, -6.020599842071533203125f, 59.999996185302734375f,
                          13.97939968109130859375f, -inf, inf};
  for (std::size_t i = 0; i < want.size(); i++) EXPECT_EQ(bits(level[i]), bits(want[i])) << i;
  EXPECT_TRUE(std::isnan(level[7]));
  EXPECT_TRUE(std::isnan(level[8]));

  std::vector<float> y{0.0f, 1.0f, 0.0f, -1.0f}, xx{1.0f, 0.0f, -1.0f, 0.0f}, phase(4);
  atan2_exact(y, xx, phase);
  EXPECT_EQ(bits(phase[0]), 0u);
  EXPECT_EQ(bits(phase[1]), 0x3FC90FDBu);
  EXPECT_EQ(bits(phase[2]), 0x40490FDBu);
  EXPECT_EQ(bits(phase[3]), 0xBFC90FDBu);

  std::vector<float> a{pi, from_bits(0x3FC90FDA), 0.0f}, m{1.0f, 1.0f, 3.0f}, re(3), im(3);
  polar_exact(a, m, re, im);
  EXPECT_EQ(re[0], -1.0f);
  EXPECT_EQ(bits(im[0]), 0xB3BBBD2Eu);
  EXPECT_NEAR(re[1], 7.55e-8f, 1e-10f);
  EXPECT_EQ(im[1], 1.0f);
  EXPECT_EQ(re[2], 3.0f);
  EXPECT_EQ(bits(im[2]), 0u);
}

TEST_P(Vecmath, LogMatchesScalar) {
  if (!on_vectors(GetParam()).log_scaled) GTEST_SKIP() << "the plain loop serves here";
  std::mt19937 rng(1);
  check_log(specials());
  // Magnitudes as decibel sees them, and around 1, where levels are tiny.
  auto x = randoms(1 << 21, rng);
  for (float& f : x) f = std::fabs(f);
  for (std::uint32_t u = 0; u < (1u << 16); u++) x.push_back(from_bits(0x3F800000 - 0x8000 + u));
  // Of all positive floats, the one whose level our log rounds otherwise
  // than the library's: its product lies a unit in the last place from a
  // point halfway between two floats, and only the scalar call decides it.
  x.push_back(from_bits(0x7D0E5B18));
  check_log(x);
  // Factors whose levels leave a normal float's range, or nearly; and the
  // smallest and largest the vector log takes.
  for (float factor : {0x1p120f, -0x1p110f, 0x1p-120f, 0x1p-127f, 0.0f, 0x1p100f, -0x1p-100f})
    check_log(x, factor);
}

TEST_P(Vecmath, Atan2MatchesScalar) {
  if (!on_vectors(GetParam()).atan2_exact) GTEST_SKIP() << "the plain loop serves here";
  std::mt19937 rng(2);
  std::vector<float> y, x;
  pairs(y, x, rng);
  auto ry = randoms(1 << 21, rng), rx = randoms(1 << 21, rng);
  y.insert(y.end(), ry.begin(), ry.end());
  x.insert(x.end(), rx.begin(), rx.end());
  // Diagonals: |y| = |x| in every quadrant.
  for (std::size_t i = 0; i < (1 << 16); i++) {
    float f = rx[i];
    y.push_back(i & 1 ? f : -f), x.push_back(i & 2 ? f : -f);
  }
  check_atan2(y, x);
}

// average's fold: the bins of Atan2MatchesScalar, and every length up to
// two runs of four blocks and more at every offset: each run, and every
// tail after it.
TEST_P(Vecmath, MagnitudesAndPhasesMatchScalar) {
  std::mt19937 rng(7);
  std::vector<float> y, x;
  pairs(y, x, rng);
  auto ry = randoms(1 << 20, rng), rx = randoms(1 << 20, rng);
  y.insert(y.end(), ry.begin(), ry.end());
  x.insert(x.end(), rx.begin(), rx.end());
  check_sums(x, y, rng);
  for (std::size_t off = 0; off < 8; off++)
    for (std::size_t n = 0; n + off <= 136; n++)
      check_sums({rx.begin() + off, rx.begin() + off + n}, {ry.begin() + off, ry.begin() + off + n}, rng);
}

// Pairs whose angle in double lies within 2^7 units of its last place of a
// point halfway between two floats: where ours and the library's may round
// apart, so the fold must hand every one of them to the scalar call. No
// random pair comes that close often enough to show it.
TEST_P(Vecmath, AnglesNearAHalfwayPointGoToTheScalarCall) {
  if (GetParam() != Isa::avx512) GTEST_SKIP() << "the angle is vouched for by its bits on AVX-512 alone";
  const std::uint32_t near[][2] = {
      {0xB95886B4, 0x45DB1AB9}, {0xB8AD552B, 0x37A62541}, {0xC593E563, 0x487CFA69}, {0xBBEC6858, 0xC85DA688},
      {0x40B83392, 0xBF34E775}, {0xC8D3E197, 0x3FD4C394}, {0x3E9A682C, 0xC5D7D7FC}, {0x389C8C19, 0x44EE9341},
      {0x3AF37F9C, 0xB9EEFE63}, {0xC88494D6, 0x3B8D687F}, {0x3A612A73, 0xC16D14E7}, {0x42245215, 0xC7AB3FF1},
      {0xBED3BA31, 0xC7EFB105}, {0x40B43CC2, 0xC476243B}, {0x46AFEB08, 0xBB1876DE}, {0x40DBAC31, 0x43853729}};
  std::vector<float> im, re;
  for (const auto& p : near) {
    im.push_back(from_bits(p[0]));
    re.push_back(from_bits(p[1]));
  }
  std::vector<float> mag(re.size()), phase(re.size()), want_mag(re.size()), want_phase(re.size());
  std::uint64_t before = scalar_fallbacks();
  add_magnitudes_and_phases(re, im, mag, phase);
  EXPECT_EQ(scalar_fallbacks() - before, re.size());
  scalar::add_magnitudes_and_phases(re, im, want_mag, want_phase);
  EXPECT_TRUE(same(phase, want_phase, re, im));
  std::fill(phase.begin(), phase.end(), 0.0f);
  before = scalar_fallbacks();
  add_magnitudes_and_phases(as_pairs(re, im, true), mag, phase);
  EXPECT_EQ(scalar_fallbacks() - before, re.size());
  EXPECT_TRUE(same(phase, want_phase, re, im));
}

TEST_P(Vecmath, PolarMatchesScalar) {
  if (!on_vectors(GetParam()).polar_exact) GTEST_SKIP() << "the plain loop serves here";
  std::mt19937 rng(3);
  std::vector<float> a, m;
  pairs(a, m, rng);
  // Angles as average makes them, near the quarter turns above all, and
  // beyond; magnitudes of every kind.
  std::uniform_real_distribution<float> turn(-pi, pi);
  auto rm = randoms(1 << 21, rng), ra = randoms(1 << 18, rng);
  for (std::size_t i = 0; i < rm.size(); i++) {
    float t = turn(rng);
    if (i % 4 == 1) t = from_bits(bits(std::round(t / (pi / 2)) * (pi / 2)) + rng() % 64 - 32);
    a.push_back(i % 8 == 7 ? ra[i / 8] : t);
    m.push_back(i % 3 ? std::fabs(rm[i]) : rm[i]);
  }
  check_polar(a, m);
}

// Every length up to a few blocks, at every offset: the tails.
TEST_P(Vecmath, TailsMatchScalar) {
  OnVectors on = on_vectors(GetParam());
  if (!on.log_scaled && !on.atan2_exact && !on.polar_exact)
    GTEST_SKIP() << "the plain loops serve here";
  std::mt19937 rng(4);
  auto v = randoms(64, rng), w = randoms(64, rng);
  for (std::size_t off = 0; off < 8; off++)
    for (std::size_t n = 0; n + off <= 40; n++) {
      std::vector<float> x(v.begin() + off, v.begin() + off + n), y(w.begin() + off, w.begin() + off + n);
      if (on.log_scaled) check_log(x);
      if (on.atan2_exact) check_atan2(y, x);
      if (on.polar_exact) check_polar(x, y);
    }
}

// Levels straight from bins as they lie, against the scalar expressions
// word for word (NaNs of any payload as one, see `same`): each bin's level
// then +0.0 in the words' byte order, over the whole blocks of every run
// on AVX-512 and none elsewhere, the words past them untouched; into other
// words and in place.
TEST_P(Vecmath, LevelsFromBinsMatchScalar) {
  std::mt19937 rng(8);
  std::vector<float> re, im;
  pairs(im, re, rng);
  const auto rr = randoms(1 << 16, rng), ri = randoms(1 << 16, rng);
  re.insert(re.end(), rr.begin(), rr.end());
  im.insert(im.end(), ri.begin(), ri.end());
  // The second input: the same bins the other way round.
  const std::vector<float> re2(re.rbegin(), re.rend()), im2(im.rbegin(), im.rend());
  auto check = [&](std::size_t from, std::size_t n, bool reversed) {
    auto order = [&](float f) { return reversed ? std::byteswap(bits(f)) : bits(f); };
    auto words = [&](const std::vector<float>& r, const std::vector<float>& i) {
      std::vector<std::uint32_t> w;
      for (std::size_t k = from; k < from + n; k++) w.push_back(order(r[k])), w.push_back(order(i[k]));
      return w;
    };
    const auto a = words(re, im), b = words(re2, im2);
    struct Row {
      const char* name;
      std::size_t (*run)(Pairs in, Pairs in2, std::span<std::uint32_t> out);
      float (*want)(float re, float im, float re2, float im2);
    } rows[] = {
        {"magnitude_levels", [](Pairs x, Pairs, auto out) { return magnitude_levels(x, out); },
         [](float r, float i, float, float) { return magnitude(r, i); }},
        {"magnitude_differences", [](Pairs x, Pairs y, auto out) { return magnitude_differences(x, y, out); },
         [](float r, float i, float r2, float i2) { return magnitude(r, i) - magnitude(r2, i2); }},
        {"magnitude_logs", [](Pairs x, Pairs, auto out) { return magnitude_logs(x, db, out); },
         [](float r, float i, float, float) {
           float m = magnitude(r, i), l;
           scalar::log_scaled({&m, 1}, db, {&l, 1});
           return l;
         }},
    };
    for (const Row& row : rows)
      for (bool in_place : {false, true}) {
        std::vector<std::uint32_t> out = in_place ? a : std::vector<std::uint32_t>(a.size(), 0xDEADBEEF);
        const std::vector<std::uint32_t> before = out;
        const std::size_t done = row.run({in_place ? out : a, reversed}, {b, reversed}, out);
        const auto where = ::testing::Message() << row.name << " from " << from << ", " << n << " bins, reversed "
                                                << reversed << ", in place " << in_place;
        if (GetParam() == Isa::avx512) {
          EXPECT_EQ(done % 16, 0u) << where;
          EXPECT_LE(done, n) << where;
          EXPECT_LT(n - done, 64u) << where;
        } else {
          EXPECT_EQ(done, 0u) << where;
        }
        for (std::size_t k = 0; k < done; k++) {
          const std::size_t j = from + k;
          const float want = row.want(re[j], im[j], re2[j], im2[j]);
          const float got = from_bits(reversed ? std::byteswap(out[2 * k]) : out[2 * k]);
          if (!(std::isnan(want) && std::isnan(got))) {
            ASSERT_EQ(bits(got), bits(want)) << where << ": bin " << k << " (" << std::hexfloat << re[j] << ", "
                                             << im[j] << "; " << re2[j] << ", " << im2[j] << ")";
          }
          ASSERT_EQ(out[2 * k + 1], 0u) << where << ": bin " << k;
        }
        for (std::size_t w = 2 * done; w < out.size(); w++) ASSERT_EQ(out[w], before[w]) << where << ": word " << w;
      }
  };
  for (bool reversed : {false, true}) {
    check(0, re.size(), reversed);
    for (std::size_t off = 0; off < 8; off++)
      for (std::size_t n = 0; n + off <= 145; n++) check(off, n, reversed);
  }
}

// The vector paths really carry the values where on_vectors says so, the
// plain loops all of them elsewhere, and every scalar value counts.
TEST_P(Vecmath, CountsScalarValues) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> plain(-1000.0f, 1000.0f);
  std::vector<float> y(4096), x(4096), out(4096), out2(4096);
  for (std::size_t i = 0; i < x.size(); i++) y[i] = plain(rng), x[i] = std::fabs(plain(rng));
  auto taken = [](auto run) {
    std::uint64_t before = scalar_fallbacks();
    run();
    return scalar_fallbacks() - before;
  };
  OnVectors on = on_vectors(GetParam());
  struct {
    const char* name;
    bool vector;
    std::uint64_t taken, outputs;
  } rows[] = {
      {"log_scaled", on.log_scaled, taken([&] { log_scaled(x, db, out); }), x.size()},
      {"atan2_exact", on.atan2_exact, taken([&] { atan2_exact(y, x, out); }), x.size()},
      {"polar_exact", on.polar_exact, taken([&] { polar_exact(y, x, out, out2); }), 2 * x.size()},
  };
  for (const auto& r : rows)
    if (r.vector)
      EXPECT_LT(r.taken, r.outputs / 100) << r.name;
    else
      EXPECT_EQ(r.taken, r.outputs) << r.name;
  x.assign(16, 0.0f);
  EXPECT_EQ(taken([&] {
              log_scaled(x, db, out);
              polar_exact(x, x, out, y);
            }),
            48u);
}

#if TEST_VECTOR_ATAN2
// Within the bound its exactness rests on where it is least accurate: at
// ratios near the edges between its centres, in every octant, and at the
// largest sizes it takes.
TEST(VectorAtan2, WithinItsBoundWhereItIsLeastAccurate) {
  if (host_isa() != Isa::avx512) GTEST_SKIP() << "AVX-512 only";
  std::mt19937 rng(6);
  std::uniform_real_distribution<float> mant(1.0f, 2.0f);
  std::vector<float> y, x;
  for (int edge = 1; edge <= 33; edge += 2)
    for (int step = -256; step <= 256; step++) {
      float d = std::ldexp(mant(rng), int(rng() % 41) - 20);
      float n = d * std::min(1.0f, edge / 32.0f * (1 + step * 0x1p-20f));
      if (rng() & 1) std::swap(n, d);
      y.push_back(rng() & 1 ? n : -n), x.push_back(rng() & 1 ? d : -d);
    }
  for (float big : {0x1.fffffep124f, 0x1.8p124f})
    for (float t : {1.0f, 0.97f, 1 / 32.0f, 0x1p-100f}) {
      y.push_back(big * t), x.push_back(-big);
      y.push_back(big), x.push_back(big * t);
    }
  while (y.size() % 16) y.push_back(1), x.push_back(1);
  std::vector<double> d(y.size());
  atan2_distances(y.data(), x.data(), y.size(), d.data());
  EXPECT_LT(*std::max_element(d.begin(), d.end()), atan2_ulps);
}
#endif

INSTANTIATE_TEST_SUITE_P(, Vecmath, ::testing::Values(Isa::scalar, Isa::sse2, Isa::avx2, Isa::avx512),
                         [](const auto& info) { return std::string(isa_name(info.param)); });

}  // namespace

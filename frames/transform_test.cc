/*
 * Tests Transform against the reference frames from testkit for every window, a range of even
 * sizes and both scalings. It also checks the amplitude scaling on a sine centred on a bin and on
 * a constant, that results are identical to the bit across transforms, and pack on small spectra
 * built by hand.
 */
#include "transform.h"

#include <cmath>
#include <numbers>
#include <random>

#include "spectrum.h"
#include "testkit.h"
#include "window.h"

using namespace frames;

namespace {

const char* names[] = {"rect", "hann", "hamming", "blackman", "blackman-harris", "flattop"};

// A block of noise, a tone between bins, and an offset.
std::vector<double> block_of(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-0.1, 0.1);
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; i++)
    x[i] = 0.7 * std::sin(2 * std::numbers::pi * 3.3 * double(i) / double(n) + 0.4) + noise(rng) + 0.05;
  return x;
}

TEST(Transform, EveryValueWithinAnUlpOfThePlainSumForEveryWindowSizeAndScaling) {
  for (const char* name : names)
    for (std::size_t n : {2u, 4u, 6u, 10u, 30u, 96u, 250u, 1000u, 1026u, 4096u})
      for (bool amplitude : {false, true}) {
        // The seed is the size, so each size gets its own noise, the same on every run.
        auto x = block_of(n, unsigned(n));
        Transform t(window(*window_named(name), n), amplitude);
        std::vector<float> got(n);
        t(x, got);
        auto want = testkit::reference_frame(x, testkit::reference_window(name, n), amplitude);
        long double top = testkit::largest(want);
        int bad = 0;
        for (std::size_t i = 0; i < n; i++)
          if (!testkit::close_enough(got[i], want[i], top) && bad++ < 3)
            ADD_FAILURE() << name << " n " << n << (amplitude ? " -a" : "") << " value " << i << ": " << got[i]
                          << " against " << double(want[i]);
      }
}

TEST(Transform, AFullScaleSineOnABinReadsOneAndAConstantOneReadsDCOne) {
  const std::size_t n = 1000;
  for (const char* name : names) {
    Transform t(window(*window_named(name), n), true);
    std::vector<double> sine(n), one(n, 1.0);
    // 50 cycles in 1000 samples land on bin 50, which is frame slots 100 and 101.
    for (std::size_t i = 0; i < n; i++) sine[i] = std::sin(2 * std::numbers::pi * 50 * double(i) / double(n) + 1);
    std::vector<float> f(n);
    t(sine, f);
    EXPECT_NEAR(std::hypot(f[100], f[101]), 1.0, 1e-6) << name;
    EXPECT_NEAR(f[0], 0.0, 1e-6) << name;
    t(one, f);
    EXPECT_NEAR(f[0], 1.0, 1e-7) << name;
    // Bin 10, in slots 20 and 21, lies past the few bins a constant spreads into through the
    // window.
    EXPECT_NEAR(std::hypot(f[20], f[21]), 0.0, 1e-6) << name;  // past the window's own bins
  }
}

TEST(Transform, TheSameBlockGivesTheSameBitsFromEveryTransform) {
  auto x = block_of(4096, 7);
  std::vector<float> a(4096), b(4096);
  // A transform used once and another reused after a different block must give the same bits, so
  // no state carries between calls.
  Transform(window(Window::hann, 4096), true)(x, a);
  Transform t(window(Window::hann, 4096), true);
  t(block_of(4096, 8), b);
  t(x, b);
  EXPECT_EQ(a, b);
}

TEST(Transform, PackingPutsDCAndNyquistFirstThenTheBinsScaled) {
  std::vector<std::complex<double>> s{{1, 9}, {2, 3}, {4, 5}, {6, 9}};
  std::vector<float> f(6);
  // Worked through: DC 1 × 0.5 = 0.5, Nyquist 6 × 0.5 = 3, and bins (2,3) and (4,5) × 0.25 give
  // 0.5, 0.75, 1 and 1.25. The 9s are dropped.
  pack(s, 0.5, 0.25, f);
  EXPECT_EQ(f, (std::vector<float>{0.5f, 3, 0.5f, 0.75f, 1, 1.25f}));
  std::vector<std::complex<double>> two{{1e300, 0}, {-0.1, 0}};
  std::vector<float> g(2);
  // With n = 2 there are no bins, and 1e300 is beyond a float's range, so it becomes infinity.
  pack(two, 1, 1, g);
  EXPECT_EQ(g, (std::vector<float>{INFINITY, -0.1f}));
}

}  // namespace

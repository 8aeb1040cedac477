// Values per second of each batched function on 32 Mi values, the scalar
// loop against every vector path of the host, with the share of values
// each left to the scalar call. Inputs are what the tools feed them:
// magnitudes of spectra, bins of any angle, angles in [-pi, pi]. Timed by
// the thread's own CPU time, since the machine is shared.
//   vecmath_bench [runs]
#include "vecmath.h"

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

using namespace vecmath;

namespace {

constexpr std::size_t n = std::size_t(32) << 20;

double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The best of `runs` timings of f, in values per second.
double rate(int runs, const std::function<void()>& f) {
  double best = 1e30;
  for (int i = 0; i < runs; i++) {
    double t0 = cpu_seconds();
    f();
    best = std::min(best, cpu_seconds() - t0);
  }
  return double(n) / best;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const float db = static_cast<float>(20.0 / std::log(10.0));
  const float pi = static_cast<float>(std::atan(1.0) * 4.0);
  std::mt19937 rng(1);
  std::lognormal_distribution<float> level(0.0f, 3.0f);
  std::normal_distribution<float> part(0.0f, 10.0f);
  std::uniform_real_distribution<float> turn(-pi, pi);
  std::vector<float> mag(n), y(n), x(n), angle(n), out(n), out2(n);
  for (std::size_t i = 0; i < n; i++)
    mag[i] = level(rng), y[i] = part(rng), x[i] = part(rng), angle[i] = turn(rng);

  struct Fn {
    const char* name;
    std::function<void()> vec, ref;
  } fns[] = {
      {"log_scaled", [&] { log_scaled(mag, db, out); }, [&] { scalar::log_scaled(mag, db, out); }},
      {"atan2_exact", [&] { atan2_exact(y, x, out); }, [&] { scalar::atan2_exact(y, x, out); }},
      {"polar_exact", [&] { polar_exact(angle, mag, out, out2); },
       [&] { scalar::polar_exact(angle, mag, out, out2); }},
  };
  std::printf("%zu values, best of %d; Mvalues/s, speed-up over scalar, share left to scalar\n", n, runs);
  for (auto& f : fns) {
    double ref = rate(runs, f.ref);
    std::printf("%-12s scalar %7.1f", f.name, ref / 1e6);
    for (int i = int(Isa::sse2); i <= int(host_isa()); i++) {
      use_isa(Isa(i));
      std::uint64_t before = scalar_fallbacks();
      double v = rate(runs, f.vec);
      double outputs = double(n) * runs * (f.name[0] == 'p' ? 2 : 1);
      std::printf("  %s %7.1f %5.1fx %.1e", isa_name(Isa(i)), v / 1e6, v / ref,
                  double(scalar_fallbacks() - before) / outputs);
    }
    std::printf("\n");
  }
}

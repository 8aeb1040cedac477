// Fuzz: average, run in-process on one to four frames of one length cut from
// the input. It prints their number and writes a frame of that length: DC
// and Nyquist are the means in input order; a bin with a NaN in any input is
// NaN in both slots, and any other bin of finite mean magnitude m has both
// slots within [-m, m].
#include "frame.h"
#include "fuzz.h"

#define main average_main
#include "average.cc"
#undef main

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t n = 1 + data[0] % 4, part = (size - 1) / n;
  std::vector<std::string> args{"average"};
  std::vector<std::vector<float>> in;
  for (std::size_t i = 0; i < n; i++) {
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1 + i * part, part);
    args.push_back(fuzz::path("in" + std::to_string(i) + ".fft"));
    fuzz::put(args.back(), bytes);
    in.push_back(fuzz::values(bytes));
  }
  std::string out_path = fuzz::path("out.fft");
  args.push_back(out_path);
  std::remove(out_path.c_str());
  auto r = fuzz::call(average_main, args);
  FUZZ_CHECK(r.status == 0 && r.out == std::to_string(n) + "\n");

  std::size_t len = in[0].size();
  std::string written = fuzz::get(out_path);
  FUZZ_CHECK(written.size() == 4 * len);
  auto out = fuzz::values(written);
  for (std::size_t k = 0; k < len; k += k < 2 ? 1 : 2) {
    float sum = 0.0f;
    bool nan = false;
    for (auto& v : in) {
      float re = v[k], im = k >= 2 && k + 1 < len ? v[k + 1] : 0.0f;
      sum += k < 2 ? re : frame::bin_magnitude(re, im);
      nan |= std::isnan(re) || std::isnan(im);
    }
    float m = sum / float(n);
    if (k < 2) {
      FUZZ_CHECK(fuzz::same(out[k], m));
      continue;
    }
    for (std::size_t j = k; j < k + 2 && j < len; j++) {
      if (nan)
        FUZZ_CHECK(std::isnan(out[j]));
      else if (std::isfinite(m))
        FUZZ_CHECK(std::fabs(out[j]) <= m);
    }
  }
  return 0;
}

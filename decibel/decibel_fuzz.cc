// Fuzz: decibel, run in-process on any frame, gives the levels of |DC|,
// |Nyquist| and of each bin's magnitude then +0.0 (a lone last value is a
// bin of its own), as many values as the input holds.
#include "frame.h"
#include "fuzz.h"

#define main decibel_main
#include "decibel.cc"
#undef main

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string in_path = fuzz::path("in.fft"), out_path = fuzz::path("out.fft");
  fuzz::put(in_path, bytes);
  std::remove(out_path.c_str());
  auto r = fuzz::call(decibel_main, {"decibel", in_path, out_path});
  FUZZ_CHECK(r.status == 0 && r.out.empty());
  std::string link = fuzz::linked_output();
  FUZZ_CHECK(fuzz::call(decibel_main, {"decibel", in_path, link}).status == 0);
  FUZZ_CHECK(fuzz::get(link) == fuzz::get(out_path));

  auto in = fuzz::values(bytes);
  std::string written = fuzz::get(out_path);
  FUZZ_CHECK(written.size() == 4 * in.size());
  auto out = fuzz::values(written);
  for (std::size_t k = 0, n = in.size(); k < n; k++) {
    float want = k < 2 ? level(std::fabs(double(in[k])))
                 : k % 2 ? 0.0f
                         : level(frame::bin_magnitude(in[k], k + 1 < n ? in[k + 1] : 0.0f));
    FUZZ_CHECK(fuzz::same(out[k], want));
  }
  return 0;
}

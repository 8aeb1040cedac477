// Fuzz: subtract, run in-process on any two frames of one length (the two
// halves of the input), gives |a - b| for DC and Nyquist and for each bin
// a's magnitude less b's then +0.0 (a lone last value is a bin of its own).
#include "frame.h"
#include "fuzz.h"

#define main subtract_main
#include "subtract.cc"
#undef main

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t half = size / 2;
  std::string_view a_bytes = bytes.substr(0, half), b_bytes = bytes.substr(half);
  if (b_bytes.size() / 4 != half / 4) b_bytes = b_bytes.substr(0, half);  // lengths must agree
  std::string a_path = fuzz::path("a.fft"), b_path = fuzz::path("b.fft"), out_path = fuzz::path("out.fft");
  fuzz::put(a_path, a_bytes);
  fuzz::put(b_path, b_bytes);
  std::remove(out_path.c_str());
  auto r = fuzz::call(subtract_main, {"subtract", a_path, b_path, out_path});
  FUZZ_CHECK(r.status == 0 && r.out.empty());
  std::string link = fuzz::linked_output();
  FUZZ_CHECK(fuzz::call(subtract_main, {"subtract", a_path, b_path, link}).status == 0);
  FUZZ_CHECK(fuzz::get(link) == fuzz::get(out_path));

  auto a = fuzz::values(a_bytes), b = fuzz::values(b_bytes);
  std::string written = fuzz::get(out_path);
  FUZZ_CHECK(written.size() == 4 * a.size());
  auto out = fuzz::values(written);
  for (std::size_t k = 0, n = a.size(); k < n; k++) {
    float a_im = k + 1 < n ? a[k + 1] : 0.0f, b_im = k + 1 < n ? b[k + 1] : 0.0f;
    float want = k < 2 ? std::fabs(a[k] - b[k])
                 : k % 2 ? 0.0f
                         : frame::bin_magnitude(a[k], a_im) - frame::bin_magnitude(b[k], b_im);
    FUZZ_CHECK(fuzz::same(out[k], want));
  }
  return 0;
}

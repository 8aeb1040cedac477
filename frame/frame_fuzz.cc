// Fuzz: any bytes load as floor(bytes / 4) values holding the bits of their
// big-endian words, from a file and through a pipe read in one pass alike;
// written back, they are the same bytes less the trailing ones.
#include <unistd.h>

#include <cstring>
#include <thread>

#include "frame.h"
#include "fuzz.h"

static bool holds(const frame::Frame& f, const std::vector<float>& want) {
  return std::size_t(f.size()) == want.size() &&
         (want.empty() || std::memcmp(f.data(), want.data(), want.size() * 4) == 0);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto want = fuzz::values(bytes);
  std::string in = fuzz::path("in.fft"), out = fuzz::path("out.fft");
  fuzz::put(in, bytes);

  auto f = frame::read_frame(in.c_str());
  FUZZ_CHECK(f && holds(*f, want));

  // Written in pieces of a size the input picks, so values arrive split
  // across reads.
  int p[2];
  FUZZ_CHECK(pipe(p) == 0);
  std::size_t piece = size ? 1 + data[0] : 1;
  std::thread writer([&] {
    for (std::size_t i = 0; i < size; i += piece)
      FUZZ_CHECK(frame::write_all(p[1], data + i, std::min(piece, size - i)));
    close(p[1]);
  });
  auto g = frame::read_frame_fd(p[0]);
  writer.join();
  close(p[0]);
  FUZZ_CHECK(g && holds(*g, want));

  frame::Output file_out(out.c_str());
  frame::write_frame(std::move(*f), file_out);
  file_out.close();
  FUZZ_CHECK(fuzz::get(out) == bytes.substr(0, size / 4 * 4));
  return 0;
}

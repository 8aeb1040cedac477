// Fuzz: any bytes load as floor(bytes / 4) values holding the bits of their
// big-endian words, from a file and through a pipe read in pieces alike;
// turned back into the file's byte order, they are the same bytes less the
// trailing ones. The file is in memory; the pipe is in packet mode, so each
// read takes one piece, of a size the input picks.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "byteorder.h"
#include "io.h"
#include "input.h"
#include "fuzz.h"

static bool holds(const frame::Frame& f, const std::vector<float>& want) {
  return std::size_t(f.size()) == want.size() &&
         (want.empty() || std::memcmp(f.data(), want.data(), want.size() * 4) == 0);
}

// The frame behind a descriptor, read through a name of its own as a
// program would read it.
std::optional<frame::Frame> load(int fd) { return frame::read_frame(("/proc/self/fd/" + std::to_string(fd)).c_str()); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int file = memfd_create("frame_fuzz", MFD_CLOEXEC);
  FUZZ_CHECK(file >= 0);
  auto want = testkit::values({reinterpret_cast<const char*>(data), size});

  FUZZ_CHECK(ftruncate(file, 0) == 0 && pwrite(file, data, size, 0) == ssize_t(size));
  FUZZ_CHECK(lseek(file, 0, SEEK_SET) == 0);
  auto f = load(file);
  FUZZ_CHECK(f && holds(*f, want));

  // Every piece is written before reading starts, so the pipe must hold
  // them all: a packet takes a page of it, whatever its size. Each read
  // asks for at least the rest of an input this small (loading starts with
  // a larger buffer), so none cuts a packet short. More than a few pieces
  // would only repeat the short reads a few give.
  int p[2];
  FUZZ_CHECK(pipe2(p, O_DIRECT | O_NONBLOCK | O_CLOEXEC) == 0);
  std::size_t packets = std::min<std::size_t>(4, std::size_t(fcntl(p[1], F_GETPIPE_SZ)) / 4096);
  std::size_t piece = std::max<std::size_t>(size ? 1 + data[0] : 1, (size + packets - 1) / packets);
  for (std::size_t i = 0; i < size; i += piece)
    FUZZ_CHECK(frame::write_all(p[1], data + i, std::min(piece, size - i)));
  close(p[1]);
  auto g = load(p[0]);
  close(p[0]);
  FUZZ_CHECK(g && holds(*g, want));

  frame::swap_values(f->values());
  FUZZ_CHECK(size < 4 || std::memcmp(f->data(), data, size / 4 * 4) == 0);
  return 0;
}

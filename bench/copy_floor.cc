// The two-core copy: what any tool must at least do to its bytes. Reads
// every input and writes the first one's bytes as the output, through user
// space in half-MiB pieces, by two threads at once, each piece at its place,
// with no arithmetic: the floor the benchmark measures the tools against.
//   copy_floor IN [IN...] OUT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include "threads.h"
#include "io.h"

using namespace frame;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: copy_floor IN [IN...] OUT\n");
    return 1;
  }
  constexpr std::size_t piece = std::size_t(1) << 19;
  std::vector<int> in;
  for (int i = 1; i < argc - 1; i++) in.push_back(open(argv[i], O_RDONLY | O_CLOEXEC));
  int out = open(argv[argc - 1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  struct stat st;
  for (int fd : in)
    if (fd < 0) return std::perror(argv[1]), 1;
  if (out < 0 || fstat(in[0], &st) != 0) return std::perror(argv[argc - 1]), 1;
  const std::size_t bytes = std::size_t(st.st_size), count = (bytes + piece - 1) / piece;
  std::atomic<std::size_t> next = 0;
  std::atomic<bool> failed = false;
  auto copy = [&] {
    std::unique_ptr<char[]> buf(new char[piece]);
    for (std::size_t k; (k = next++) < count;) {
      std::size_t at = k * piece, n = std::min(piece, bytes - at);
      // The first input last, so that its piece is the one written.
      for (std::size_t i = in.size(); i-- > 0;)
        if (read_all(in[i], buf.get(), n, off_t(at)) != ssize_t(n)) failed = true;
      if (!write_all(out, buf.get(), n, off_t(at))) failed = true;
    }
  };
  at_once(copy, copy);
  if (failed || close(out) != 0) return std::perror(argv[argc - 1]), 1;
  return 0;
}

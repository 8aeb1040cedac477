#include "mapped.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "io.h"
#include "output.h"
#include "pending.h"
#include "sizes.h"

namespace frame {

namespace {

// What the workers share with the program: the next piece, and what went
// wrong.
struct Shared {
  std::atomic<std::size_t> next = 0;
  std::atomic<bool> changed = false, unreadable = false, unwritten = false;
};

// A piece of an input, mapped; or read into memory of the worker's own
// where it cannot be mapped (no room for a mapping, a file system that
// maps nothing).
class View {
 public:
  View(int fd, std::size_t at, std::size_t n, std::uint32_t* room, Shared& s) : n_(n) {
    void* m = mmap(nullptr, n, PROT_READ, MAP_SHARED, fd, off_t(at));
    if (m != MAP_FAILED) {
      map_ = m;
      data_ = static_cast<const std::uint32_t*>(m);
      return;
    }
    ssize_t r = read_all(fd, room, n, off_t(at));
    if (r < 0) s.unreadable = true;
    if (r != ssize_t(n)) s.changed = true;
    data_ = room;
  }
  View(const View&) = delete;
  View(View&& v) noexcept : n_(v.n_), map_(std::exchange(v.map_, nullptr)), data_(v.data_) {}
  ~View() {
    if (map_) munmap(map_, n_);
  }
  std::span<const std::uint32_t> values() const { return {data_, n_ / 4}; }

 private:
  std::size_t n_;
  void* map_ = nullptr;
  const std::uint32_t* data_;
};

void work(std::span<Input* const> inputs, std::size_t bytes, Output* out, const Step& step, Shared& s) {
  const std::size_t piece = core_piece, count = (bytes + piece - 1) / piece;
  // The output's piece, then one for each input that cannot be mapped.
  std::unique_ptr<std::uint32_t[]> room(new std::uint32_t[(inputs.size() + 1) * piece / 4]);
  for (std::size_t k; (k = s.next++) < count && !s.changed && !s.unreadable;) {
    std::size_t at = k * piece, n = std::min(piece, bytes - at);
    std::vector<View> views;
    std::vector<std::span<const std::uint32_t>> in;
    for (std::size_t i = 0; i < inputs.size(); i++) {
      views.emplace_back(inputs[i]->fd(), at, n, room.get() + (i + 1) * piece / 4, s);
      in.push_back(views.back().values());
    }
    if (s.changed || s.unreadable) return;
    std::span<std::uint32_t> result(room.get(), n / 4);
    step(at / 4, in, result);
    if (out && !out->write_at(result.data(), result.size_bytes(), at)) s.unwritten = true;
  }
}

// Starts a worker; -1 when none can be had. The program runs no other
// thread here, so a worker may allocate as it goes.
pid_t start(std::span<Input* const> inputs, std::size_t bytes, Output* out, const Step& step, Shared& s) {
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid != 0) return pid;
  // The output is the program's to undo, and its messages the program's to
  // print: a worker short of memory just ends. It outlives the program by
  // no more than the program's end.
  pending::clear();
  std::set_new_handler([] { _exit(1); });
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(1);
  work(inputs, bytes, out, step, s);
  _exit(0);
}

}  // namespace

std::optional<Pieces> in_mapped_pieces(std::span<Input* const> inputs, std::size_t values, Output* out,
                                       const Step& step) {
  const std::size_t bytes = values * 4;
  void* mem = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) return std::nullopt;
  auto* s = new (mem) Shared;
  std::unique_ptr<Shared, void (*)(Shared*)> shared(s, [](Shared* p) { munmap(p, sizeof(Shared)); });

  // Where every piece lands is known: the file system lays it out at once.
  if (out) out->reserve(bytes);
  // A program started with SIGCHLD ignored would have its workers reaped
  // unseen: how they ended is needed.
  struct sigaction dfl = {}, old;
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGCHLD, &dfl, &old);
  std::vector<pid_t> workers;
  for (int i = 0; i < 2; i++)
    if (pid_t pid = start(inputs, bytes, out, step, *s); pid > 0) workers.push_back(pid);
  bool early = false;
  for (pid_t pid : workers) {
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    early |= r < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  sigaction(SIGCHLD, &old, nullptr);
  if (workers.empty()) return std::nullopt;
  if (s->unwritten && out) out->write_failed();
  if (s->unreadable) return Pieces::unreadable;
  return early || s->changed || grew(inputs, bytes) ? Pieces::changed : Pieces::done;
}

}  // namespace frame

#include "pending.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

namespace frame::pending {

namespace {

// Written with every signal held, so a handler never sees half of it.
struct State {
  int dir = -1;
  char temporary[NAME_MAX + 1] = "";
  int in_place = -1;
  char created[PATH_MAX] = "";
};
State state;
bool installed = false;
void (*volatile undo_set)() = nullptr;

void undo_all() {
  undo();
  if (auto f = undo_set) f();
}

template <class F>
void held(F f) {
  Held h;
  f();
}

void copy(char* to, std::size_t size, const char* from) {
  to[0] = '\0';
  if (from && std::strlen(from) < size) std::strcpy(to, from);
}

// Never returns: the program, interrupted anywhere, would go on writing
// over what was just undone.
[[noreturn]] void undo_and_die(int sig) {
  undo_all();
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigaction(sig, &dfl, nullptr);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, sig);
  pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
  raise(sig);
  // Still here: the init of a PID namespace ignores a signal's default
  // action. The status the shell would have shown.
  _exit(128 + sig);
}

}  // namespace

void catch_signals() {
  if (installed) return;
  installed = true;
  std::atexit(undo_all);
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF}) {
    struct sigaction old, act = {};
    act.sa_handler = undo_and_die;
    sigfillset(&act.sa_mask);
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaction(sig, &act, nullptr);
  }
}

Held::Held() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old_);
}

Held::~Held() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

void temporary(int dir, const char* name) {
  catch_signals();
  held([&] {
    state.dir = dir;
    copy(state.temporary, sizeof state.temporary, name);
  });
}

void in_place(int fd, const char* created) {
  catch_signals();
  held([&] {
    state.in_place = fd;
    copy(state.created, sizeof state.created, created);
  });
}

void clear() {
  held([] { state = State{}; });
}

void undo() {
  held([] {
    if (state.temporary[0]) unlinkat(state.dir, state.temporary, 0);
    if (state.in_place >= 0 && ftruncate(state.in_place, 0) == 0 && state.created[0]) unlink(state.created);
    state = State{};
  });
}

void set(void (*f)()) {
  catch_signals();
  undo_set = f;
}

}  // namespace frame::pending

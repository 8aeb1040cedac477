#include "threads.h"

#include <signal.h>

#include <system_error>

namespace frame {

std::jthread another_core(std::function<void()> f) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);  // the new thread starts with this mask
  std::jthread t;
  try {
    t = std::jthread(std::move(f));
  } catch (const std::system_error&) {
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return t;
}

}  // namespace frame

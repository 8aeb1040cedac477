// Work on another core. Its thread blocks every signal, so that handlers
// run on the main thread, which keeps the pending output; and where the
// system gives no thread, the work is done here instead.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace frame {

// A thread running f; none (not joinable) when the system has none to give.
std::jthread another_core(std::function<void()> f);

// f here and g on another core at once, or g here after f when no core can
// be had; both are done on return.
template <class F, class G>
void at_once(F&& f, G&& g) {
  std::jthread other = another_core(g);
  f();
  if (!other.joinable()) g();
}

// f(from, to) over [0, n) in two halves of whole bins at once.
template <class F>
void in_halves(std::size_t n, F f) {
  std::size_t half = n / 4 * 2;
  at_once([&] { f(0, half); }, [&] { f(half, n); });
}

}  // namespace frame

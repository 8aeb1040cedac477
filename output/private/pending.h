// The pending output: what an output not yet in place would leave behind if
// the program ended now. A process has one pending output at a time; exit()
// and the signals that end a program undo it, and such a signal then ends
// the program even where its default action would not (the init of a PID
// namespace). An unnamed replacement needs nothing here: the kernel drops
// it, even on SIGKILL.
#pragma once

#include <signal.h>

namespace frame::pending {

// Every signal held while it lives: for the steps between which a signal
// would find a file of ours not yet known here, or known by a stale name.
class Held {
 public:
  Held();
  ~Held();
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  sigset_t old_;
};

// From now on exit() and the signals that end a program undo what is
// pending, and those signals end it; one the program was started ignoring
// stays ignored. Called by whatever may come to have something pending,
// before it does.
void catch_signals();

// A named file of ours in the directory `dir`, to remove.
void temporary(int dir, const char* name);
// A regular file written in place, to empty through `fd` (a descriptor of
// its own, kept open until the output is in place); and, when this run made
// it, to remove by its whole name `created` (else nullptr).
void in_place(int fd, const char* created);
// Nothing pending any more: the output is in place, or undone.
void clear();
// Undoes what is pending, then clears it. Async-signal-safe.
void undo();

// A set of outputs (frame_set.h), pending beside the one output above:
// `undo_set`, async-signal-safe, removes what it made. exit() and the
// signals run it too; undo() and clear() leave it alone. nullptr: none.
void set(void (*undo_set)());

}  // namespace frame::pending

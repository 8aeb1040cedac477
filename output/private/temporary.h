// Files of ours beside an output while it is written: their names, their
// locks, and those a killed run left behind. A run locks its file before
// another can see it unlocked and keeps the lock until the file is renamed
// or removed, so a file of ours that can be locked is abandoned.
#pragma once

#include <cerrno>
#include <string>

namespace frame {

// A short random name, .frame-XXXXXXXX; it never depends on the length of
// the output's name. "" when no randomness can be had.
std::string temp_name();

// Whether `name` is one temp_name() gives: a name the suite keeps for
// itself.
bool temp_named(const char* name);

// Offers `take` names temp_name() gives, up to 100 of them, until it takes
// one, then set in `name`. `take` returns true when it has taken the name,
// false with errno EEXIST when the name is another's, false with another
// errno to give up. False, with errno, when no name was taken.
template <class Take>
bool take_temp_name(std::string& name, Take take) {
  for (int tries = 0; tries < 100; tries++) {
    std::string n = temp_name();
    if (n.empty()) return false;
    if (take(n.c_str())) {
      name = n;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// Whether `name` in `dir` is still the file open as `fd`: no other run's
// clean-up took it away.
bool still_named(int dir, const char* name, int fd);

// What taking a file's lock came to.
enum class Lock {
  held,    // ours, for as long as a descriptor of its open file lives
  taken,   // someone else's now
  none,    // the file system has no locks
  failed,  // anything else (errno says what)
};
Lock lock_file(int fd);

// A new file of ours in the directory `dir`, under a name temp_name() gave
// (set in `name`), made with `mode` and locked before it is used: another
// run's clean-up may lock a file between its creation and its writer's
// lock, so a file whose lock was taken, or whose name it no longer holds,
// is given up for another. Its descriptor, or -1 with errno set and `how`
// telling whether the file system has no locks; nothing is left behind.
int new_temporary(int dir, unsigned mode, std::string& name, Lock& how);

// Removes the files of ours in the directory `dir` that a killed run left
// behind, and the directories of sets of frames (frame_set.h) with what
// they hold: those it can lock. Root's may carry another user's owner.
void remove_left_behind(int dir);

}  // namespace frame

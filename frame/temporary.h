// Files of ours beside an output while it is written: their names, and
// those a killed run left behind. Each is locked while its writer lives.
#pragma once

#include <string>

namespace frame {

// A short random name, .frame-XXXXXXXX; it never depends on the length of
// the output's name. "" when no randomness can be had.
std::string temp_name();

// Removes the named files of ours in the directory `dir` that a killed run
// left behind: their writer locked each while it lived, so one we can lock
// is abandoned.
void remove_left_behind(int dir);

// The same for the directories of sets of outputs (frame_set.h), which bear
// such names too and are locked while written: one we can lock is removed
// with the files in it.
void remove_left_behind_sets(int dir);

}  // namespace frame

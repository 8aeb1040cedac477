// What every program sets up first, before it opens anything.
#pragma once

namespace frame {

// A descriptor of 0 to 2 that was closed is opened read-only on /dev/null
// (the lowest free number is its own), so that no file the program opens
// takes its number and writing to it still fails; memory that cannot be had
// is a failure with its message, never an uncaught exception; and a write
// past the file-size limit is a failed write with its message, not a
// silent death; and a signal that ends the program ends it, as the init of
// a PID namespace too, leaving no output half made.
void start();

}  // namespace frame

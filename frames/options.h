// frames' command line:
//   frames [-n SIZE] [-s STEP] [-w WINDOW] [-c CHANNEL] [-a] [-p] AUDIO PREFIX
// Options come first, each letter alone or several in one word (-ap), a
// value in the next word or the rest of the same (-n 1024, -n1024); "--"
// ends them, and "-" is a path (standard input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "window.h"

namespace frames {

struct Options {
  std::size_t size = 4096;  // samples in a block, values in its frame
  std::uint64_t step = 0;   // samples from one block's start to the next; 0 for size / 2
  Window window = Window::hann;
  unsigned channel = 0;     // 1-based; 0 for the mean of all channels
  bool amplitude = false;   // -a: a full-scale sine on a bin's centre reads 1.0
  bool pad = false;         // -p: the last part block zero-padded, not dropped
  std::string audio, prefix;
};

// The largest block: a frame holds at most 2^31 - 1 values.
inline constexpr std::size_t max_size = 2147483646;

struct Parsed {
  Options options;
  std::string error;   // a message for a bad value, with its newline
  bool usage = false;  // the words do not fit the command line at all
};

// The options of `args` (the words after the program's name).
Parsed parse(std::span<char* const> args);

}  // namespace frames

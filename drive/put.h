// Putting a tool's output in place, or failing the program with the tools'
// message for what went wrong.
#pragma once

#include <span>

#include "file_id.h"
#include "frame_set.h"
#include "output.h"

namespace frame {

// "Can't open output file PATH", "Can't write output file PATH".
void open_or_fail(Output& out, std::span<const FileId> inputs);
void commit_or_fail(Output& out);

// "Can't open output files PREFIX.*.fft", "Can't open output file NAME",
// "Can't write output files PREFIX.*.fft" or "Can't write output file
// NAME". A set put in place names on standard error the frames beside it
// that are not of this run, such as the last of an earlier, longer run, so
// that `average PREFIX.*.fft` cannot take them in unseen.
void begin_or_fail(const FrameSet& set);
void commit_or_fail(FrameSet& set);

}  // namespace frame

// Writing a frame held whole in host order.
#pragma once

#include <span>

#include "frame.h"
#include "output.h"
#include "read.h"

namespace frame {

// Writes the frame to `out`, a piece at a time, each turned into the file's
// byte order just before it is written; takes the frame, whose memory that
// turns. A failure is reported by the output's commit.
void write_values(Output& out, Frame&& f);

// Writes the frame to the output `path`, as the converting tools write,
// failing the program when it cannot.
void write_frame(Frame&& f, const char* path, std::span<const FileId> inputs = {});

}  // namespace frame

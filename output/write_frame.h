// Writing a frame held whole in host order.
#pragma once

#include <span>

#include "file_id.h"
#include "frame.h"
#include "output.h"

namespace frame {

// Writes the frame to `out`, a piece at a time, each turned into the file's
// byte order just before it is written; takes the frame, whose memory that
// turns. A failure is reported by the output's commit.
void write_frame(Output& out, Frame&& f);

// Puts the frame in place as the output `path`, as the tools put theirs.
// False when it cannot, with nothing printed.
bool write_frame(Frame&& f, const char* path, std::span<const FileId> inputs = {});

}  // namespace frame

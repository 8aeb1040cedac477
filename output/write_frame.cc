/*
 * Writes a host-order frame to an Output, swapping each piece into the file's byte order just
 * before it is written. The path form wraps that in open, write and commit, and only commit
 * reports the result.
 */
#include "write_frame.h"

#include <algorithm>

#include "byteorder.h"
#include "sizes.h"

namespace frame {

void write_frame(Output& out, Frame&& frame) {
  Frame f = std::move(frame);
  auto v = f.values();
  for (std::size_t i = 0; i < v.size(); i += whole_piece / 4) {
    auto piece = v.subspan(i, std::min(whole_piece / 4, v.size() - i));
    swap_values(piece);
    // The swap has already changed the frame's memory, so the frame must not be used afterwards. A
    // failed write stops the loop.
    if (!out.write(piece.data(), piece.size_bytes())) return;
  }
}

bool write_frame(Frame&& f, const char* path, std::span<const FileId> inputs) {
  Output out(path);
  if (!out.open(inputs)) return false;
  write_frame(out, std::move(f));
  return out.commit();
}

}  // namespace frame

/*
 * Writes a frame held in host order through an Output, turning each piece of whole_piece bytes
 * into file byte order just before it is written; write_frame opens, writes, then commits.
 */
#include "write.h"

#include <algorithm>

#include "byteorder.h"
#include "sizes.h"

namespace frame {

void write_values(Output& out, Frame&& frame) {
  Frame f = std::move(frame);
  auto v = f.values();
  for (std::size_t i = 0; i < v.size(); i += whole_piece / 4) {
    auto piece = v.subspan(i, std::min(whole_piece / 4, v.size() - i));
    swap_values(piece);
    if (!out.write(piece.data(), piece.size_bytes())) return;
  }
}

void write_frame(Frame&& f, const char* path, std::span<const FileId> inputs) {
  Output out(path);
  out.open_or_fail(inputs);
  write_values(out, std::move(f));
  out.commit_or_fail();
}

}  // namespace frame

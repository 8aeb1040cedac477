// Which file an open descriptor is, so that an output can tell it would
// replace one of the inputs.
#pragma once

#include <sys/types.h>

namespace frame {

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

}  // namespace frame

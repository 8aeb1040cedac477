// Moving bytes to and from a descriptor whole: one loop each way, which
// retries short transfers and interruptions, at the file's offset or at an
// offset of their own (from any thread).
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace frame {

// Reads until `n` bytes are in or the input ends: the count read, or -1 on
// an error.
ssize_t read_all(int fd, void* p, std::size_t n, off_t at = -1);

// Writes all `n` bytes; false on an error.
bool write_all(int fd, const void* p, std::size_t n, off_t at = -1);

}  // namespace frame

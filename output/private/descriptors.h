// The process's own descriptors: paths that name one (/dev/stdin,
// /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N, also by our pid
// or as thread-self, or a symbolic link to such a name).
#pragma once

namespace frame {

// The descriptor `path` names, or -1 for none. Links are read only to know
// the name: nothing is opened through them.
int descriptor_named(const char* path);

// Whether the descriptor is open for writing.
bool open_for_writing(int fd);

}  // namespace frame

// The process's own descriptors: the paths that name one.
#pragma once

namespace frame {

// The descriptor `path` names, or -1 for none: a path whose resolution ends
// in this process's descriptor table (/proc/PID/fd or a thread's
// /proc/PID/task/TID/fd, in any mount of /proc), by any spelling
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N), through any links, '.', '..'
// or doubled slashes. The last link is never followed, so that the
// descriptor is found and not the file it holds; but the kernel must follow
// the whole path to that file, or the descriptor is one that is not open. A
// number that is not open, or a name of the table that is no number, gives
// a descriptor that is not open. Without /proc, the names alone tell.
int descriptor_named(const char* path);

// Whether the descriptor is open for writing.
bool open_for_writing(int fd);

}  // namespace frame

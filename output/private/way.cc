#include "way.h"

#include <sys/stat.h>

#include <cerrno>

// Which way an output takes, examined once, before any input is opened:
//
//   descriptor  The path names one of our open descriptors: its resolution
//               ends in our descriptor table, by any spelling or link
//               (/dev/stdout, /dev/fd//1, /proc/PID/task/TID/fd/1, ...):
//               written through it as it stands, at its offset and in its
//               mode, never truncated or replaced, as cat would.
//   replace     A path that names nothing yet, or a plain file of one name
//               that is ours (or we are root), that we may write, and that
//               is no mount point: a new file is made beside it, unnamed
//               (named, where the file system has no unnamed files) and
//               locked before anyone can see it, with its owner, group,
//               mode and every extended attribute, ACLs included, and
//               renamed over it once complete.
//   in_place    A device, FIFO or socket; a file of several names; a mount
//               point; another user's file; a directory where we may not
//               make a file; an owner, group or attribute the new file may
//               not be given; a file reached through a link whose name
//               /proc cannot tell; a dangling link (the kernel makes its
//               target); a file system with neither unnamed files nor
//               locks: written in place, as cp would, once every input is
//               read, and emptied if the write or the close fails.
//   refuse      A path that cannot be examined, a directory, a descriptor
//               closed or not open for writing (or reached by a link the
//               kernel would not follow), a file we may not write, a name
//               temp_name() could give, and any shortage (descriptors,
//               inodes, space, quota, memory) or other error met on the
//               way: "Can't open output file", the file untouched. A
//               shortage is never a reason to write in place.
//
// And whatever its way, an output that is one of the inputs and is not
// replaced is refused before it is opened.
//
// decide() reads what is found at the path; a replacement it decides on is
// then made, and after() reads what that met.

namespace frame {

namespace {

// The way left when a step toward a replacement fails with `err`: a right
// we lack, or no name to give the new file, means writing in place;
// anything else, a shortage above all, means failing.
Way after_error(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EINVAL:   // an owner this system cannot name, an attribute it will not take
    case ENOTSUP:
    case ENOENT:   // no /proc to name a file by
      return Way::in_place;
    default:
      return Way::refuse;
  }
}

// The way for a file the path leads to, if not a replacement.
Way existing(const Facts& f) {
  if (f.type == 0 || f.type == S_IFDIR) return Way::refuse;
  if (f.type != S_IFREG) return Way::in_place;
  if (f.locate_err) return after_error(f.locate_err);
  // Reached through a link whose name /proc cannot tell, or another file
  // by that name now: the kernel's way in is the sure one.
  if (!f.located || !f.same) return Way::in_place;
  // Not ours to write, whether or not it could be replaced (as cp).
  if (!f.writable) return Way::refuse;
  if (f.links != 1 || (f.user != 0 && f.owner != f.user) || f.mount_point) return Way::in_place;
  return Way::replace;
}

}  // namespace

Way decide(const Facts& f) {
  if (f.descriptor) return f.for_writing ? Way::descriptor : Way::refuse;
  if (f.open_err == ENOENT) {
    if (f.dangling) return Way::in_place;  // the kernel makes its target
    if (!f.located || f.locate_err) return Way::refuse;
  } else if (f.open_err) {
    return Way::refuse;
  } else if (Way w = existing(f); w != Way::replace) {
    return w;
  }
  // A file by a name of ours would be taken for one left behind, once
  // written, by the next run here.
  return temp_named(f.name.c_str()) ? Way::refuse : Way::replace;
}

Way after(const Made& m) {
  using enum Made::Step;
  switch (m.failed) {
    case none:
      return Way::replace;
    case lock:
      // Locked before it is named, or a clean-up could take it for one
      // left behind: where nothing locks, nothing would tell.
      return m.lock == Lock::none ? Way::in_place : Way::refuse;
    case named:
      // No unnamed files, and no locks either.
      if (m.lock == Lock::none) return Way::in_place;
      break;
    case unnamed:
    case carry:
      break;
  }
  return after_error(m.err);
}

}  // namespace frame

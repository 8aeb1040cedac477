/*
 * Table tests for the decision functions decide() and after(). Each row builds a Facts or Made
 * value and compares the way returned by name, so a failure message says which way was expected.
 * Three base facts (a plain file of ours, nothing at a path, one of our descriptors) are copied
 * and altered per row through with(). A last test runs the shortage errnos through every failing
 * step and through locate_err, checking that none leads to writing in place.
 */
#include "way.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "testkit.h"

using namespace frame;

namespace {

// Ways compared by name, for messages that say which.
std::string name(Way w) {
  // Indexed by the enumerator's value, so these strings must follow the order of Way's
  // enumerators.
  const char* names[] = {"replace", "in_place", "descriptor", "refuse"};
  return names[int(w)];
}

using enum Way;

// What rows start from: a plain file of ours, of one name, that we may
// write; nothing at a path whose directory is open to us; a path that
// names one of our descriptors.
const Facts file = [] {
  Facts f;
  // user equals owner, so the ownership check in existing() passes without root.
  f.user = f.owner = 1000;
  f.type = S_IFREG;
  f.links = 1;
  // located and same say the name in its directory is the file the kernel found; writable lets
  // existing() get past its refuse.
  f.located = f.same = f.writable = true;
  f.name = "out.fft";
  return f;
}();
const Facts nothing = [] {
  Facts f;
  f.user = 1000;
  // ENOENT with located set and no locate_err: decide() skips existing() and goes straight to the
  // temp-name check.
  f.open_err = ENOENT;
  f.located = true;
  f.name = "out.fft";
  return f;
}();
const Facts ours = [] {
  Facts f;
  f.user = 1000;
  // for_writing stays false, so this base alone gives refuse.
  f.descriptor = true;
  return f;
}();

// `f` as a row needs it.
Facts with(Facts f, void (*change)(Facts&)) {
  // f is taken by value, so each row changes its own copy and the shared bases stay as they are.
  change(f);
  return f;
}

TEST(Way, EachConditionLeadsToItsWay) {
  const struct {
    const char* what;
    Facts facts;
    Way way;
  } cases[] = {
      {"a plain file of ours", file, replace},
      {"another user's file", with(file, [](Facts& f) { f.owner = 1001; }), in_place},
      {"another user's file, for root", with(file, [](Facts& f) { f.user = 0; }), replace},
      {"a file of several names", with(file, [](Facts& f) { f.links = 2; }), in_place},
      {"a mount point", with(file, [](Facts& f) { f.mount_point = true; }), in_place},
      {"a device", with(file, [](Facts& f) { f.type = S_IFCHR; }), in_place},
      {"a FIFO", with(file, [](Facts& f) { f.type = S_IFIFO; }), in_place},
      {"a socket", with(file, [](Facts& f) { f.type = S_IFSOCK; }), in_place},
      {"a directory", with(file, [](Facts& f) { f.type = S_IFDIR; }), refuse},
      {"a file whose type cannot be read", with(file, [](Facts& f) { f.type = 0; }), refuse},
      {"a file we may not write", with(file, [](Facts& f) { f.writable = false; }), refuse},
      // Not ours to write, whatever else holds (as cp).
      {"another user's file of several names we may not write", with(file, [](Facts& f) {
         // writable is checked before links and owner in existing(), so refuse wins over in_place
         // here.
         f.writable = false;
         f.owner = 1001;
         f.links = 3;
       }),
       refuse},
      {"a link whose name /proc cannot tell", with(file, [](Facts& f) { f.located = false; }), in_place},
      {"another file by its name now", with(file, [](Facts& f) { f.same = false; }), in_place},
      {"its directory not ours to search", with(file, [](Facts& f) { f.locate_err = EACCES; }), in_place},
      {"no descriptor for its directory", with(file, [](Facts& f) { f.locate_err = EMFILE; }), refuse},
      {"a name of ours", with(file, [](Facts& f) { f.name = ".frame-abcd1234"; }), refuse},
      {"a name of ours on a file of several names", with(file, [](Facts& f) {
         // Two links send existing() to in_place before decide() reaches the temp-name check, so
         // the name of ours no longer refuses.
         f.name = ".frame-abcd1234";
         f.links = 2;
       }),
       in_place},
      {"a name almost ours", with(file, [](Facts& f) { f.name = ".frame-abcd123"; }), replace},

      {"a new file", nothing, replace},
      {"a new file, by a name of ours", with(nothing, [](Facts& f) { f.name = ".frame-0123abcd"; }), refuse},
      {"a dangling link", with(nothing, [](Facts& f) { f.dangling = true; }), in_place},
      {"a dangling link into a directory we cannot open", with(nothing, [](Facts& f) {
         // For a dangling link decide() returns in_place before it looks at locate_err.
         f.dangling = true;
         f.locate_err = EACCES;
       }),
       in_place},
      {"a new file in a directory we cannot open", with(nothing, [](Facts& f) { f.locate_err = EACCES; }), refuse},
      {"a new file by no name (\"\", \"..\")", with(nothing, [](Facts& f) { f.located = false; }), refuse},
      {"a path we may not search", with(nothing, [](Facts& f) { f.open_err = EACCES; }), refuse},
      {"a path through a file", with(nothing, [](Facts& f) { f.open_err = ENOTDIR; }), refuse},
      {"a path of too many links", with(nothing, [](Facts& f) { f.open_err = ELOOP; }), refuse},

      {"a descriptor open for writing", with(ours, [](Facts& f) { f.for_writing = true; }), descriptor},
      {"a descriptor open only for reading, or not open", ours, refuse},
  };
  for (auto& c : cases) EXPECT_EQ(name(decide(c.facts)), name(c.way)) << c.what;
}

TEST(Way, WhatMakingAReplacementMetLeadsToItsWay) {
  using enum Made::Step;
  const struct {
    const char* what;
    Made made;
    Way way;
  } cases[] = {
      {"made", {}, replace},
      {"a directory where we may not make a file", {unnamed, EACCES}, in_place},
      {"a read-only file system", {unnamed, EROFS}, in_place},
      {"no space", {unnamed, ENOSPC}, refuse},
      {"no descriptors", {unnamed, EMFILE}, refuse},
      {"no memory", {unnamed, ENOMEM}, refuse},
      {"unnamed files but no locks", {lock, 0, Lock::none}, in_place},
      {"its lock taken", {lock, EWOULDBLOCK, Lock::taken}, refuse},
      {"its lock failed", {lock, EACCES, Lock::failed}, refuse},
      {"neither unnamed files nor locks", {named, ENOLCK, Lock::none}, in_place},
      {"no unnamed files, and a directory where we may not make one", {named, EACCES, Lock::failed}, in_place},
      {"no unnamed files, and no space", {named, ENOSPC, Lock::failed}, refuse},
      {"no unnamed files, and no free name", {named, EEXIST, Lock::failed}, refuse},
      {"an owner that may not be given", {carry, EPERM}, in_place},
      {"an owner this system cannot name", {carry, EINVAL}, in_place},
      {"attributes the file system will not take", {carry, ENOTSUP}, in_place},
      {"no /proc to read attributes by", {carry, ENOENT}, in_place},
      {"no room for the attributes", {carry, ENOSPC}, refuse},
      {"no spare descriptor", {carry, EMFILE}, refuse},
  };
  for (auto& c : cases) EXPECT_EQ(name(after(c.made)), name(c.way)) << c.what;
}

// Whatever step meets it: a shortage is never a reason to write in place.
TEST(Way, AShortageIsAFailure) {
  // None of these is in after_error's list, so its default gives refuse whichever step failed.
  for (int err : {ENOSPC, EDQUOT, EMFILE, ENFILE, ENOMEM, ENOBUFS, EAGAIN}) {
    for (auto step : {Made::Step::unnamed, Made::Step::named, Made::Step::carry})
      EXPECT_EQ(name(after({step, err, Lock::failed})), "refuse") << strerror(err) << ", step " << int(step);
    // A nonzero locate_err goes through existing() to after_error as well.
    Facts f = file;
    f.locate_err = err;
    EXPECT_EQ(name(decide(f)), "refuse") << strerror(err);
  }
}

}  // namespace

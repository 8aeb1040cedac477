// Extended attributes, carried from a file to the one that replaces it.
#pragma once

namespace frame {

// Gives the open file `to` every extended attribute of the file named
// `from`, its access ACL among them, and takes from it any that `from`
// lacks (an ACL inherited from the directory): the new file grants no one
// more than the old. False, with errno, when one cannot be carried. A file
// system without attributes has none to carry.
bool carry_attributes(const char* from, int to);

}  // namespace frame

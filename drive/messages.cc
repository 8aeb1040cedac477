/*
 * Holds each failure message once: input messages as strings, output failures as calls that end
 * the program through fail.
 */
#include "messages.h"

#include "fail.h"

namespace frame {

const char* const problems = "File Problems!!\n";
const char* const not_same = "Files Not Same Length!!\n";

void cant_open_output(const char* path) { fail("Can't open output file %s\n", path); }

void cant_write_output(const char* path) { fail("Can't write output file %s\n", path); }

}  // namespace frame

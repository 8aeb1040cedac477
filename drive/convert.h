// The driver of the converting tools: every input read to its end, in
// command-line order, before the output takes its place, by one of the
// routes of route.h.
#pragma once

#include "rule.h"

namespace frame {

// One input converted into the output by `rule`. An input that cannot be
// opened or read fails with `problems`; an output that cannot be opened or
// written fails with "Can't open output file" or "Can't write output file".
void convert(const char* in, const char* out, const Rule& rule);

// Two inputs of one length converted into the output; inputs of different
// lengths fail with `not_same`.
void convert(const char* in, const char* in2, const char* out, const Rule2& rule);

}  // namespace frame

// The keys and the pointer, as --help prints them and `h` shows them.
#pragma once

#include <span>

std::span<const char* const> key_table();

/*
 * Holds the key help as fixed rows of text, each a key column padded to fifteen characters
 * followed by what the key does. key_table hands them out as a span over the static array.
 */
#include "keys.h"

namespace {

const char* const table[] = {
    "q, Escape      end",
    "s              save the picture with a caption as a PNG file",
    "c              save the shown range as a CSV table",
    "wheel          zoom in, out about the point under the pointer",
    "left drag      pan",
    "Left, Right    pan by an eighth of the shown range",
    "+ or =, -      zoom in, out around the middle",
    "], [           show 20 dB more, less below the top",
    "Up, Down       move the shown levels up, down a quarter",
    "p              mark the strongest point shown, name it",
    "m              a marker on the point under the pointer",
    "n, N           the marker to the next lower, higher peak",
    "M              the marker taken away",
    "l              logarithmic frequency axis on, off",
    "a              relative, absolute levels",
    "f              relative, full-scale levels (dBFS)",
    "r              read the files again",
    "0, Home        the whole frame",
    "h, ?           this table, until the next key",
};

}  // namespace

// The span's size comes from the array itself, so a row added to `table` shows up in both --help
// and the `h` table with no other change.
std::span<const char* const> key_table() { return table; }

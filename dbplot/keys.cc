#include "keys.h"

namespace {

const char* const table[] = {
    "q, Escape      end",
    "s              save the picture as a PNG file",
    "wheel          zoom in, out around the pointer",
    "left drag      pan",
    "Left, Right    pan by an eighth of the shown range",
    "+ or =, -      zoom in, out around the middle",
    "], [           show 20 dB more, less below the top",
    "Up, Down       move the shown levels up, down a grid line",
    "p              mark the strongest point shown, name it",
    "l              logarithmic frequency axis on, off",
    "a              relative, absolute levels",
    "r              read the file again",
    "0, Home        the whole frame",
    "h, ?           this table, until the next key",
};

}  // namespace

std::span<const char* const> key_table() { return table; }

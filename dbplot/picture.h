// The window's picture as a PNG file.
#pragma once

#include <string>

// The picture in the back buffer, `width` by `height` pixels, as the bytes
// of a PNG file: 8-bit RGB, top row first. Empty when libpng fails.
std::string back_buffer_png(int width, int height);

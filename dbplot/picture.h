// Pictures: the plot's pixels read back, a caption strip above them, and
// the PNG file they make.
#pragma once

#include <string>
#include <vector>

#include "readout.h"

// 8-bit RGB, top row first.
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  void set(int x, int y, unsigned colour);
};

// The pixels of the current read buffer, `width` by `height`.
Image read_pixels(int width, int height);

// UTF-8 text in the built-in font, as draw_text puts it: its left end at
// x, the row below its baseline at y counted from the top.
void put_text(Image& im, int x, int y, const std::string& s, unsigned colour);

// The picture with a white strip above it holding `lines`, each wrapped to
// the width, and a grey rule between them.
Image with_caption(const Image& plot, const std::vector<Line>& lines);

// The bytes of a PNG file of the picture; empty when libpng fails.
std::string png_of(const Image& im);

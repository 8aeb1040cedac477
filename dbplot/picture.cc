/*
 * Turns what was drawn into a PNG. read_pixels copies the GL read buffer and flips it to top row
 * first. with_caption stacks a white strip of wrapped text and a grey rule above it. png_of hands
 * row pointers to encode, which has libpng write into a std::string through `append`. put_text
 * sets the built-in font's glyph bits straight into an Image.
 */
#include "picture.h"

#include <GL/gl.h>
#include <png.h>

#include <algorithm>

#include "draw.h"
#include "font.h"

namespace {

void append(png_structp p, png_bytep data, png_size_t size) {
  // png_set_write_fn stores the output string as the io pointer, so each chunk libpng writes is
  // appended to it.
  static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), size);
}
void flush(png_structp) {}

// libpng reports errors by longjmp: nothing here has a destructor to skip.
bool encode(png_bytepp rows, int width, int height, std::string* out) {
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!p) return false;
  png_infop info = png_create_info_struct(p);
  // setjmp returns again, nonzero, when libpng longjmps on an error, and the write struct is freed
  // on that path too.
  if (!info || setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, &info);
    return false;
  }
  png_set_write_fn(p, out, append, flush);
  png_set_IHDR(p, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(p, info, rows);
  png_write_png(p, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&p, &info);
  return true;
}

constexpr int pad = 4;  // around the caption's text
constexpr int line_height = glyph_height + 2;

}  // namespace

void Image::set(int x, int y, unsigned colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  auto* px = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
  // colour is 0xRRGGBB; e.g. 0x808080 sets each of the three bytes to 0x80.
  px[0] = (colour >> 16) & 0xff, px[1] = (colour >> 8) & 0xff, px[2] = colour & 0xff;
}

Image read_pixels(int width, int height) {
  Image im{width, height, std::vector<unsigned char>(std::size_t(width) * std::size_t(height) * 3)};
  std::vector<unsigned char> up(im.rgb.size());
  // Rows are packed with no padding, to match `stride` below whatever alignment was set before.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, up.data());
  std::size_t stride = std::size_t(width) * 3;
  for (int y = 0; y < height; y++)  // GL counts rows up
    std::copy_n(&up[std::size_t(height - 1 - y) * stride], stride, &im.rgb[std::size_t(y) * stride]);
  return im;
}

void put_text(Image& im, int x, int y, const std::string& s, unsigned colour) {
  std::string codes = glyph_codes(s);
  for (std::size_t i = 0; i < codes.size(); i++) {
    const unsigned char* g = glyph(static_cast<unsigned char>(codes[i]));
    for (int r = 0; r < glyph_height; r++)
      for (int c = 0; c < glyph_width; c++)
        if (g[r] & (0x80 >> c)) im.set(x + int(i) * glyph_width + c, y - glyph_ascent + r, colour);
  }
}

Image with_caption(const Image& plot, const std::vector<Line>& lines) {
  // Each line cut into pieces as wide as the picture.
  std::size_t cols = std::size_t(std::max(1, (plot.width - 2 * pad) / glyph_width));
  std::vector<Line> wrapped;
  for (auto& l : lines) {
    std::string codes = glyph_codes(l.text);
    // An empty line still gets a blank row, which the loop below would not add.
    if (codes.empty()) wrapped.push_back(l);
    for (std::size_t at = 0; at < codes.size(); at += cols) {
      // Back to UTF-8 for put_text: only the delta is not ASCII.
      std::string piece;
      for (char c : codes.substr(at, cols)) piece += static_cast<unsigned char>(c) == delta_code ? "\u0394" : std::string(1, c);
      wrapped.push_back({piece, l.rgb});
    }
  }
  // The strip holds the padding above and below, a row per wrapped line, and one pixel for the
  // rule in its last row.
  int strip = 2 * pad + int(wrapped.size()) * line_height + 1;
  Image im{plot.width, plot.height + strip, std::vector<unsigned char>(std::size_t(plot.width) * std::size_t(plot.height + strip) * 3, 0xff)};
  for (std::size_t i = 0; i < wrapped.size(); i++)
    put_text(im, pad, pad + int(i) * line_height + glyph_ascent, wrapped[i].text, wrapped[i].rgb);
  for (int x = 0; x < im.width; x++) im.set(x, strip - 1, grid_grey);
  // The plot's rows go below the strip, starting at row `strip`.
  std::copy(plot.rgb.begin(), plot.rgb.end(), im.rgb.begin() + std::ptrdiff_t(std::size_t(strip) * std::size_t(plot.width) * 3));
  return im;
}

std::string png_of(const Image& im) {
  std::vector<png_bytep> rows;
  for (int y = 0; y < im.height; y++)
    rows.push_back(const_cast<png_bytep>(&im.rgb[std::size_t(y) * std::size_t(im.width) * 3]));
  std::string out;
  if (!encode(rows.data(), im.width, im.height, &out)) return {};
  return out;
}

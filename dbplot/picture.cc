#include "picture.h"

#include <GL/gl.h>
#include <png.h>

#include <vector>

namespace {

void append(png_structp p, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), size);
}
void flush(png_structp) {}

// libpng reports errors by longjmp: nothing here has a destructor to skip.
bool encode(png_bytepp rows, int width, int height, std::string* out) {
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!p) return false;
  png_infop info = png_create_info_struct(p);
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

}  // namespace

std::string back_buffer_png(int width, int height) {
  std::size_t stride = std::size_t(width) * 3;
  std::vector<png_byte> rgb(stride * std::size_t(height));
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());  // pack alignment 1
  std::vector<png_bytep> rows;
  for (int y = height - 1; y >= 0; y--) rows.push_back(&rgb[std::size_t(y) * stride]);  // GL counts up
  std::string out;
  if (!encode(rows.data(), width, height, &out)) return {};
  return out;
}

// Where `s` puts the window's picture.
#pragma once

#include <string>

// PATH.png beside the frame when the frame is a regular file in a
// directory we may write; otherwise NAME.png in the current directory,
// NAME being the frame's last name (stdin.png for /dev/stdin). Never under
// /dev, /proc or /sys: `allowed` is false when that is where it would go.
struct PngPath {
  std::string path;
  bool allowed;
};
PngPath png_path(const std::string& frame_path);

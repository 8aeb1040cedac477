#include "scale.h"

int screen_values(std::span<float> frame, bool absolute) {
  int n = static_cast<int>(frame.size() / 2);
  if (frame.empty()) return 0;

  // Powers, in single precision; the maximum over the shown points only.
  frame[0] = frame[0] * frame[0];
  float maximum = frame[0];
  for (std::size_t k = 1; k < std::size_t(n); k++) {
    float im2 = frame[2 * k + 1] * frame[2 * k + 1];
    float re2 = frame[2 * k] * frame[2 * k];
    frame[k] = im2 + re2;  // both read before k, which lies below 2k, is written
    if (maximum < frame[k]) maximum = frame[k];
  }

  float scale = absolute ? static_cast<float>(n) / 1.024e9f
                         : static_cast<float>(1.0 / static_cast<double>(maximum));

  for (std::size_t k = 0; k < std::size_t(n); k++) {
    float v = frame[k] * scale;
    float db = static_cast<float>(10.0 * std::log(static_cast<double>(v)) / std::log(10.0));
    if (db < -60) db = -60;
    frame[k] = static_cast<float>((static_cast<double>(db) / 60.0 + 1.0) * 256.0);
  }
  return n;
}

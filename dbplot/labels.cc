#include "labels.h"

#include <cmath>

namespace {

constexpr int gap = 3;  // between a label and its line, in pixels

struct Box {
  int left, bottom, right, top;
  bool meets(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};

}  // namespace

std::vector<Label> place_labels(const std::vector<Tick>& verticals, const std::vector<Tick>& levels, int n,
                                int width, int height, Glyphs g) {
  double sx = width / (n + double(margins)), sy = height / double(plot_height);
  int left = int(std::lround(margin * sx)), right = int(std::lround((n + margin) * sx));
  std::vector<Label> out;
  std::vector<Box> taken;
  auto box = [&](int x, int y, const std::string& s) {
    // glXUseXFont puts the baseline's row below the raster position.
    return Box{x, y - g.descent + 1, x + g.width * int(s.size()), y + g.ascent + 1};
  };
  auto put = [&](int x, int y, const std::string& s, int lift) {
    for (int tries = 0; tries < 2; tries++, y += lift) {
      Box b = box(x, y, s);
      if (b.left < left || b.right > right + 1) return;
      bool clear = true;
      for (auto& t : taken) clear = clear && !b.meets(t);
      if (!clear) continue;
      taken.push_back(b);
      out.push_back({x, y, s});
      return;
    }
  };
  int row = g.ascent + g.descent + 1;
  for (std::size_t i = 0; i < levels.size(); i++) {
    int y = int(std::lround(levels[i].at * sy));
    bool top = i + 1 == levels.size();
    put(left + gap, top ? y - gap - g.ascent : y + gap + g.descent, levels[i].text, top ? -row : row);
  }
  int top = int(std::lround(plot_top * sy)) - gap - g.ascent;
  for (std::size_t i = 0; i < verticals.size(); i++) {
    int x = int(std::lround(verticals[i].at * sx));
    int w = g.width * int(verticals[i].text.size());
    bool last = x + gap + w > right;
    put(last ? x - gap - w : x + gap, top, verticals[i].text, -row);
  }
  return out;
}

/*
 * Places the grid's labels. For each level, then each vertical line, it builds candidate baselines
 * along the line in order of preference. The shared lambda `put` takes the first candidate that
 * lies inside the plot, meets no box in `taken` and covers no data pixel. Failing that, it takes
 * the candidate that hides the fewest data pixels. Each accepted label's box joins `taken`, so the
 * level labels, placed first, can block the vertical lines' labels.
 */
#include "labels.h"

#include <climits>
#include <cmath>

namespace {

constexpr int gap = 3;  // between a label and its line, in pixels

}  // namespace

// The box is clamped to the window before counting, so a box running past an edge counts only the
// pixels inside, and an empty or inverted box gives 0.
int Mask::count(const Box& b) const {
  int n = 0;
  for (int y = std::max(b.bottom, 0); y < std::min(b.top, height); y++)
    for (int x = std::max(b.left, 0); x < std::min(b.right, width); x++) n += at(x, y);
  return n;
}

Box label_box(const Label& l, Glyphs g) {
  // The glyphs' lowest row lies below the raster position.
  return Box{l.x, l.y - g.descent + 1, l.x + g.width * int(l.text.size()), l.y + g.ascent + 1};
}

// The white ground reaches one pixel past the text on every side.
Box ground_box(const Label& l, Glyphs g) {
  Box b = label_box(l, g);
  return {b.left - 1, b.bottom - 1, b.right + 1, b.top + 1};
}

std::vector<Label> place_labels(const std::vector<Tick>& verticals, const std::vector<Tick>& levels, int width,
                                int height, Glyphs g, const Mask& data, std::vector<Box> taken) {
  double sy = height / double(plot_height);
  int left = margin, right = width - margin;
  int bottom = int(std::lround(margin * sy)), top = int(std::lround(plot_top * sy));  // the plot's lines
  std::vector<Label> out;
  // The first clear place of `places`, or the one that hides least.
  auto put = [&](const std::vector<Label>& places, bool minor) {
    const Label* best = nullptr;
    int least = INT_MAX;
    for (auto& l : places) {
      Box b = label_box(l, g);
      if (b.left < left || b.right > right + 1 || b.bottom < 0 || b.top > height) continue;
      bool clear = true;
      for (auto& t : taken) clear = clear && !b.meets(t);
      if (!clear) continue;
      int hidden = data.count(ground_box(l, g));
      // Only a strictly smaller count replaces `best`, so of equal counts the earlier, preferred
      // place stays; a count of 0 cannot be beaten, hence the break.
      if (hidden < least) best = &l, least = hidden;
      if (hidden == 0) break;
    }
    // A minor line's label is dropped rather than put on data, while a major one takes its
    // least-hiding place on a ground.
    if (!best || (minor && least > 0)) return;
    taken.push_back(label_box(*best, g));
    out.push_back(*best);
    out.back().ground = least > 0;
  };
  int row = g.ascent + g.descent + 1;
  for (std::size_t i = 0; i < levels.size(); i++) {
    int y = int(std::lround(levels[i].at * sy));
    // The top level lies within a pixel of plot_top, where text above the line would leave the
    // plot, so its label goes beneath.
    bool highest = i + 1 == levels.size() && levels[i].at >= plot_top - 1;
    int ly = highest ? y - gap - g.ascent : y + gap + g.descent;
    int w = g.width * int(levels[i].text.size());
    std::vector<Label> places{{left + gap, ly, levels[i].text}, {right - gap - w, ly, levels[i].text}};
    for (int x = left + gap + g.width; x < right - gap - w; x += g.width) places.push_back({x, ly, levels[i].text});
    put(places, levels[i].minor);
  }
  for (auto& t : verticals) {
    int x = int(std::lround(t.at));
    int w = g.width * int(t.text.size());
    int high = top - gap - g.ascent, low = bottom + gap + g.descent;
    std::vector<Label> places;
    // Right of the line, the last one left of it; then the other side.
    for (int lx : {x + gap + w > right ? x - gap - w : x + gap, x + gap + w > right ? x + gap : x - gap - w}) {
      places.push_back({lx, high, t.text});
      places.push_back({lx, low, t.text});
      for (int y = high - row; y > low; y -= row) places.push_back({lx, y, t.text});
    }
    put(places, t.minor);
  }
  return out;
}

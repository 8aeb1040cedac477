// How long one redraw of a fitted 1,048,576-value frame takes while it is
// panned: the plot drawn, swapped and finished on a private Xvfb with
// Mesa's software renderer, as dbplot draws it. Not a test; run by hand:
//   build/bin/dbplot_pan_bench [redraws]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "draw.h"
#include "plot.h"
#include "window.h"
#include "xsession.h"

namespace {

// Noise at about -80 dB and a few tones, 524,288 points.
std::vector<float> spectrum() {
  std::vector<float> f(1 << 20);
  std::mt19937 random(1);
  std::normal_distribution<float> noise(0, 1e-4f);
  for (float& v : f) v = noise(random);
  for (std::size_t k : {1000u, 16385u, 100000u, 300001u}) f[2 * k] = 1;
  return f;
}

// Milliseconds of each of `count` redraws, the view moved by `move` before each.
template <class Move>
std::vector<double> redraws(Plot& p, PlotWindow& w, int count, Move move) {
  std::vector<double> ms;
  for (int i = 0; i < count; i++) {
    p.view = move(p.view, i);
    auto t0 = std::chrono::steady_clock::now();
    draw(p, w.font, w.width, w.height, {});
    glXSwapBuffers(w.dpy, w.win);
    glFinish();
    XSync(w.dpy, False);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms;
}

void report(const char* what, const std::vector<double>& ms) {
  std::printf("%-44s median %6.2f ms   90%% %6.2f ms   max %6.2f ms\n", what, ms[ms.size() / 2],
              ms[ms.size() * 9 / 10], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  testkit::Xvfb x;
  if (!x.error.empty()) {
    std::printf("%s\n", x.error.c_str());
    return 1;
  }
  setenv("DISPLAY", x.display.c_str(), 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  Plot p;
  std::vector<Trace> t(1);
  t[0].values = spectrum();
  p.take(std::move(t));
  PlotWindow w = glSetup(p.n() + margins, plot_height, "pan bench", true);
  for (XEvent e; XNextEvent(w.dpy, &e), e.type != Expose;) {
  }
  std::printf("%d points in a window %d pixels wide\n", p.n(), w.width);
  View whole = whole_view(p.n());
  report("the whole frame", redraws(p, w, count, [&](View, int) { return whole; }));
  for (double factor : {0.5, 1.0 / 16}) {
    View zoomed = zoom_middle(whole, factor);
    char what[64];
    std::snprintf(what, sizeof what, "%.0f times in, dragged 10 pixels a redraw", 1 / factor);
    p.view = zoomed;
    report(what, redraws(p, w, count, [&](View v, int i) { return pan(v, (i / 40) % 2 ? 10 : -10, w.width); }));
  }
  p.view = zoom_middle(whole, 0.5);
  report("2 times in, Right and Left by eighths", redraws(p, w, count, [&](View v, int i) {
           return step(v, (i / 4) % 2 ? 1 : -1);
         }));
  p.view = whole_view(p.n(), true);
  report("logarithmic axis, 2 times in, dragged", redraws(p, w, count, [&](View v, int i) {
           return pan(i ? v : zoom_middle(v, 0.5), (i / 40) % 2 ? 10 : -10, w.width);
         }));
  return 0;
}

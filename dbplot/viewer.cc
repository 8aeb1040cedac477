#include "viewer.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>

#include "draw.h"
#include "load.h"
#include "output.h"
#include "peaks.h"
#include "picture.h"
#include "readout.h"
#include "png_path.h"
#include "table.h"

namespace {

// A line on standard output; one that cannot be written is let go, as the
// plot outlives its terminal.
void say(const std::string& s) {
  std::fputs(s.c_str(), stdout);
  std::fflush(stdout);
}

// The file's bytes in place, or why not.
void save_as(const std::string& path, bool allowed, const std::string& bytes) {
  if (allowed && !bytes.empty() && frame::save_file(path.c_str(), bytes)) say("Saved " + path + "\n");
  else say("Can't write " + path + "\n");
}

}  // namespace

Viewer::Viewer(PlotWindow& w, Plot& p, std::string title, std::vector<bool> follows)
    : w_(w), p_(p), title_(std::move(title)), follows_(std::move(follows)) {}

bool Viewer::handle(XEvent& e) {
  switch (e.type) {
    case Expose:
      stale_ = true;
      break;
    case MapNotify:
      mapped_ = stale_ = true;
      break;
    case UnmapNotify:  // minimised, or withdrawn: it stays so until mapped
      mapped_ = false;
      break;
    case ConfigureNotify:
      if (e.xconfigure.width != w_.width || e.xconfigure.height != w_.height) {
        w_.width = e.xconfigure.width, w_.height = e.xconfigure.height;
        glViewport(0, 0, w_.width, w_.height);
        stale_ = true;
      }
      break;
    case ClientMessage:
      if (Atom(e.xclient.data.l[0]) == w_.wmDeleteWindow) return false;
      break;
    case KeyPress:
      return key(e.xkey);
    case ButtonPress:
      pointer_ = e.xbutton.x, pointer_y_ = e.xbutton.y, pointing_ = stale_ = true;
      if (e.xbutton.button == Button1) {
        grabbed_ = p_.view, grab_x_ = e.xbutton.x;
      } else if (e.xbutton.button == Button4 || e.xbutton.button == Button5) {
        wheel(e.xbutton.button == Button4, e.xbutton.x);
        // A drag goes on from the new view.
        if (grab_x_ >= 0) grabbed_ = p_.view, grab_x_ = e.xbutton.x;
      }
      break;
    case ButtonRelease:
      if (e.xbutton.button == Button1) grab_x_ = -1;
      break;
    case MotionNotify:
      pointer_ = e.xmotion.x, pointer_y_ = e.xmotion.y, pointing_ = stale_ = true;
      if (grab_x_ >= 0) p_.view = pan(grabbed_, e.xmotion.x - grab_x_, w_.width);
      break;
    case EnterNotify:
      pointer_ = e.xcrossing.x, pointer_y_ = e.xcrossing.y, pointing_ = stale_ = true;
      break;
    case LeaveNotify:
      pointing_ = false, stale_ = true;
      break;
  }
  return true;
}

void Viewer::wheel(bool in, int x) {
  p_.zoom_at(in ? 0.5 : 2, x, w_.width);
  stale_ = true;
}

// On the point under the pointer (of the frames, the one drawn nearest
// it); with the pointer off the plot, or just after `p`, on the peak.
void Viewer::put_marker() {
  Spot s = pointing_ ? p_.nearest(pointer_, w_.height - 1 - pointer_y_, w_.width, w_.height) : Spot{};
  p_.marker = s ? s : p_.strongest();
}

void Viewer::move_marker(bool lower) {
  Spot m = p_.marker;
  if (!m) {
    p_.marker = p_.strongest();
    return;
  }
  auto& levels = p_.traces[std::size_t(m.trace)].levels;
  long k = next_peak(shown_points(p_.view_of(m.trace)), levels, m.k, lower);
  if (k >= 0) p_.marker.k = k;
}

bool Viewer::key(XKeyEvent& e) {
  KeySym sym;
  char c;
  XLookupString(&e, &c, 1, &sym, nullptr);  // with Shift: + and ? as typed
  // Capitals: N and M are keys of their own; the others as lower case.
  if (sym >= XK_A && sym <= XK_Z && sym != XK_N && sym != XK_M) sym += XK_a - XK_A;
  bool was_help = help_;
  if (help_) help_ = false, stale_ = true;
  Plot& p = p_;
  switch (sym) {
    case XK_q:
    case XK_Escape:
      return false;
    case XK_s:
      save_picture();
      return true;
    case XK_c:
      save_table();
      return true;
    case XK_r:
      reload(-1);
      return true;
    case XK_h:
    case XK_question:
      help_ = !was_help;
      break;
    case XK_0:
    case XK_KP_0:
    case XK_Home:
    case XK_KP_Home:
      p.view = whole_view(p.n(), p.view.log);
      break;
    case XK_Left:
    case XK_KP_Left:
      p.view = step(p.view, -1);
      break;
    case XK_Right:
    case XK_KP_Right:
      p.view = step(p.view, 1);
      break;
    case XK_plus:
    case XK_equal:
    case XK_KP_Add:
      p.view = zoom_middle(p.view, 0.5);
      break;
    case XK_minus:
    case XK_KP_Subtract:
      p.view = zoom_middle(p.view, 2);
      break;
    case XK_bracketright:
      p.deepen(1);
      break;
    case XK_bracketleft:
      p.deepen(-1);
      break;
    case XK_Up:
    case XK_KP_Up:
      p.raise(1);
      break;
    case XK_Down:
    case XK_KP_Down:
      p.raise(-1);
      break;
    case XK_p:
      p.mark = !p.mark;
      pointing_ = false;  // the title names the mark until the pointer moves
      break;
    case XK_m:
      put_marker();
      pointing_ = false;
      break;
    case XK_n:
    case XK_N:
      move_marker(sym == XK_n);
      pointing_ = false;
      break;
    case XK_M:
      p.marker = {};
      break;
    case XK_l:
      p.view = with_log(p.view, !p.view.log);
      break;
    case XK_a:
      p.set_mode(p.mode == Mode::absolute ? Mode::normalised : Mode::absolute);
      break;
    case XK_f:
      p.set_mode(p.mode == Mode::full_scale ? Mode::normalised : Mode::full_scale);
      break;
    default:
      return true;
  }
  // A drag goes on from the view a key made.
  if (grab_x_ >= 0) grabbed_ = p.view, grab_x_ = pointer_;
  stale_ = true;
  return true;
}

void Viewer::save_picture() {
  // Drawn afresh: after a swap the back buffer holds nothing sure.
  draw(p_, w_.font, w_.width, w_.height, {pointer(), false});
  glReadBuffer(GL_BACK);
  Image im = with_caption(read_pixels(w_.width, w_.height), caption(p_, pointer(), w_.width));
  glXSwapBuffers(w_.dpy, w_.win);
  auto out = png_path(p_.traces[0].path);
  save_as(out.path, out.allowed, png_of(im));
}

void Viewer::save_table() {
  auto out = png_path(p_.traces[0].path);
  std::string path = out.path.substr(0, out.path.size() - 4) + ".csv";
  save_as(path, out.allowed, csv_table(p_));
}

void Viewer::reload(int which) {
  for (int j = 0; j < int(p_.traces.size()); j++) {
    if ((which >= 0 && j != which) || !follows_[std::size_t(j)]) continue;
    Trace& t = p_.traces[std::size_t(j)];
    Loaded l = load_path(t.path, true);
    Load got = l.got;
    if (got == Load::frame) {
      try {
        Throwing lack;
        p_.take(j, std::move(l.values));
      } catch (const std::bad_alloc&) {
        got = Load::no_memory;
      }
    }
    p_.traces[std::size_t(j)].note = got == Load::frame ? "" : reason(got);
  }
  stale_ = true;
}

std::string Viewer::wanted_title() const {
  std::string t = title_ + notes(p_);
  if (pointing_) {
    std::string r = pointer_text(p_, pointer_, w_.width);
    if (!r.empty()) return t + r;
  }
  if (Spot s = p_.peak()) t += "  peak" + spot_text(p_, s, true);
  if (p_.marker) t += "  marker" + spot_text(p_, p_.marker, true);
  return t;
}

void Viewer::settle() {
  if (stale_ && mapped_) {
    draw(p_, w_.font, w_.width, w_.height, {pointer(), help_});
    glXSwapBuffers(w_.dpy, w_.win);
    stale_ = false;
  }
  // After the picture: whoever sees the new title sees the picture it names.
  if (std::string t = wanted_title(); t != name_) set_title(w_, name_ = t);
}

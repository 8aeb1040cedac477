#include "viewer.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "draw.h"
#include "fail.h"
#include "numbers.h"
#include "output.h"
#include "picture.h"
#include "input.h"
#include "save.h"

Viewer::Viewer(PlotWindow& w, Plot& p, std::string path, std::string title, bool follows)
    : w_(w), p_(p), path_(std::move(path)), title_(std::move(title)), name_(title_), follows_(follows) {}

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
      pointer_ = e.xbutton.x, pointing_ = true;
      if (e.xbutton.button == Button1) {
        grabbed_ = p_.view, grab_x_ = e.xbutton.x;
      } else if (e.xbutton.button == Button4 || e.xbutton.button == Button5) {
        p_.view = zoom(p_.view, e.xbutton.button == Button4 ? 0.5 : 2, e.xbutton.x, w_.width);
        // A drag goes on from the new view.
        if (grab_x_ >= 0) grabbed_ = p_.view, grab_x_ = e.xbutton.x;
        stale_ = true;
      }
      break;
    case ButtonRelease:
      if (e.xbutton.button == Button1) grab_x_ = -1;
      break;
    case MotionNotify:
      pointer_ = e.xmotion.x, pointing_ = true;
      if (grab_x_ >= 0) {
        p_.view = pan(grabbed_, e.xmotion.x - grab_x_, w_.width);
        stale_ = true;
      }
      break;
    case EnterNotify:
      pointer_ = e.xcrossing.x, pointing_ = true;
      break;
    case LeaveNotify:
      pointing_ = false;
      break;
  }
  return true;
}

bool Viewer::key(XKeyEvent& e) {
  KeySym sym;
  char c;
  XLookupString(&e, &c, 1, &sym, nullptr);  // with Shift: + and ? as typed
  if (sym >= XK_A && sym <= XK_Z) sym += XK_a - XK_A;
  bool was_help = help_;
  if (help_) help_ = false, stale_ = true;
  Plot& p = p_;
  switch (sym) {
    case XK_q:
    case XK_Escape:
      return false;
    case XK_s:
      save();
      return true;
    case XK_r:
      reload();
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
    case XK_l:
      p.view = with_log(p.view, !p.view.log);
      break;
    case XK_a:
      p.set_absolute(!p.absolute);
      break;
    default:
      return true;
  }
  // A drag goes on from the view a key made.
  if (grab_x_ >= 0) grabbed_ = p.view, grab_x_ = pointer_;
  stale_ = true;
  return true;
}

void Viewer::save() {
  // Drawn afresh: after a swap the back buffer holds nothing sure.
  draw(p_, w_.font, w_.width, w_.height, false);
  std::string png = back_buffer_png(w_.width, w_.height);
  glXSwapBuffers(w_.dpy, w_.win);
  auto out = png_path(path_);
  if (out.allowed && !png.empty() && frame::save_file(out.path.c_str(), png)) std::printf("Saved %s\n", out.path.c_str());
  else std::printf("Can't write %s\n", out.path.c_str());
  frame::flush_stdout();
}

void Viewer::reload() {
  if (!follows_) return;
  struct stat st;
  std::optional<frame::Frame> f;
  int err = 0;
  if (stat(path_.c_str(), &st) != 0) err = errno;
  else if (!S_ISREG(st.st_mode)) err = EINVAL;  // opening a FIFO now would stop us
  else if (auto in = frame::Input::open(path_.c_str())) f = in->load();
  else err = errno;
  if (f) {
    p_.take(std::move(*f));
    note_.clear();
  } else {
    note_ = err == ENOENT || err == ENOTDIR ? "  (file gone)" : "  (file unreadable)";
  }
  stale_ = true;
}

std::string Viewer::wanted_title() const {
  std::string t = title_ + note_;
  if (p_.nothing_finite()) t += "  (no finite value)";
  long k = pointing_ && pointer_ >= 0 ? point_at(p_.view, pointer_, w_.width, p_.levels) : -1;
  if (k >= 0) return t + point_text(k, p_.levels[std::size_t(k)], p_.hz_per_bin());
  if (long m = p_.peak(); m >= 0) return t + "  peak" + point_text(m, p_.levels[std::size_t(m)], p_.hz_per_bin());
  return t;
}

void Viewer::settle() {
  if (std::string t = wanted_title(); t != name_) XStoreName(w_.dpy, w_.win, (name_ = t).c_str());
  if (stale_ && mapped_) {
    draw(p_, w_.font, w_.width, w_.height, help_);
    glXSwapBuffers(w_.dpy, w_.win);
    stale_ = false;
  }
}

/*
 * Draws with no display through Mesa's EGL surfaceless platform. offscreen_context takes the
 * display, makes a desktop OpenGL context current with no surface, and attaches an RGBA8
 * renderbuffer as the framebuffer to draw into and read from. The display, context and buffer
 * names live at file scope so that release_offscreen can give them back later.
 * driver_memory_begins and driver_memory_ends switch LeakSanitizer off and on in AddressSanitizer
 * builds and do nothing otherwise.
 */
#include "offscreen.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__; either
// one sets OFFSCREEN_LSAN.
#define OFFSCREEN_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OFFSCREEN_LSAN 1
#endif
#ifdef OFFSCREEN_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#define GL_GLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

EGLDisplay display = EGL_NO_DISPLAY;
EGLContext context = EGL_NO_CONTEXT;
GLuint framebuffer = 0, renderbuffer = 0;

}  // namespace

bool offscreen_context(int width, int height, const char** why) {
  auto platform = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // eglGetPlatformDisplayEXT is an extension, so it is looked up at run time; without it there is
  // no display.
  EGLDisplay d = display = platform ? platform(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr) : EGL_NO_DISPLAY;
  EGLint major, minor;
  if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
    *why = "no EGL surfaceless platform";
    return false;
  }
  // Desktop OpenGL with the fixed functions the window uses, no config:
  // the framebuffer is our own.
  EGLContext c = context = eglBindAPI(EGL_OPENGL_API) ? eglCreateContext(d, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr)
                                            : EGL_NO_CONTEXT;
  if (c == EGL_NO_CONTEXT || !eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) {
    *why = "no OpenGL context";
    return false;
  }
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenRenderbuffers(1, &renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    *why = "no framebuffer of that size";
    return false;
  }
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glViewport(0, 0, width, height);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  return true;
}

void release_offscreen() {
  if (context != EGL_NO_CONTEXT) {
    // The buffers are deleted while their context is still current, before it is unbound and
    // destroyed.
    glDeleteRenderbuffers(1, &renderbuffer);
    glDeleteFramebuffers(1, &framebuffer);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
  }
  if (display != EGL_NO_DISPLAY) eglTerminate(display);
  eglReleaseThread();
  // Reset so that a later call finds nothing left to give back.
  display = EGL_NO_DISPLAY, context = EGL_NO_CONTEXT;
}

void driver_memory_begins() {
#ifdef OFFSCREEN_LSAN
  __lsan_disable();
#endif
}

void driver_memory_ends() {
#ifdef OFFSCREEN_LSAN
  __lsan_enable();
#endif
}

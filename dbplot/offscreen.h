// A picture drawn without any display: an OpenGL context of Mesa's EGL on
// its surfaceless platform, drawing into a framebuffer of its own.
#pragma once

// Makes a context current whose draw and read buffer is `width` by
// `height` pixels of RGBA, cleared to white; false, with `why` set, when
// none can be had.
bool offscreen_context(int width, int height, const char** why);

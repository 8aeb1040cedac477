// A picture drawn without any display: an OpenGL context of Mesa's EGL on
// its surfaceless platform, drawing into a framebuffer of its own.
#pragma once

// Makes a context current whose draw and read buffer is `width` by
// `height` pixels of RGBA, cleared to white; false, with `why` set, when
// none can be had.
bool offscreen_context(int width, int height, const char** why);

// Gives the framebuffer, the context and the display back, as a program
// that ends should.
void release_offscreen();

// Between the two, what the driver allocates is its own: a leak checker
// (AddressSanitizer's, where the build has it) looks away. Mesa's software
// renderer keeps blocks it reaches only from where the checker cannot see.
void driver_memory_begins();
void driver_memory_ends();

// OpenGL context of the game window, swap control, letter-boxed viewport and presentation.
#pragma once

#include "render/gl_version.h"

// Sets the surface the window is created with (32-bit RGBA, 24 depth, 8 stencil, double
// buffered). Call before creating a window that gets a context.
void gl_surface_attributes();
// Creates a context for plat_window(): a bootstrap context, then the newest compatibility
// profile from 4.6 down to 3.3, falling back to the bootstrap one. 1 on success, 0 on failure.
int CreateGLContext();
// 2 adaptive vsync, 1 vsync, 0 free-running; returns the mode obtained.
int SetSwapMode(int requested);
// Letter-boxes a logical screen of lw x lh into a client area of cw x ch pixels.
void SetGLViewport(int cw, int ch, int lw, int lh);
void SwapGLBuffers();
void DestroyGLContext();
bool gl_context_exists();

// The viewport SetGLViewport computes (x, y, width, height).
struct gl_viewport {
  int x, y, w, h;
};
gl_viewport letterbox_viewport(int cw, int ch, int lw, int lh);

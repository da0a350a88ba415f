// OpenGL context of the game window, swap control, letter-boxed viewport and presentation.
#pragma once

#include "platform/native_window.h"
#include "render/gl_version.h"

#ifdef _WIN32
struct HDC__;
struct HGLRC__;
#endif

// The context and the window it presents to. The game window and the launcher's window each
// have one.
struct gl_state {
  native_window window = nullptr;
#ifdef _WIN32
  HDC__* dc = nullptr;  // the window's own device context
  HGLRC__* context = nullptr;
#else
  void* context = nullptr;  // SDL_GLContext
#endif
};

// Sets the surface the window is created with (32-bit RGBA, 24 depth, 8 stencil, double
// buffered). Call before creating a window that gets a context.
void gl_surface_attributes();
// Creates a context for the window: a bootstrap context, then the newest compatibility profile
// from 4.6 down to 3.3, falling back to the bootstrap one. 1 on success, 0 on failure.
int CreateGLContext(gl_state& gl, native_window window);
// 2 adaptive vsync, 1 vsync, 0 free-running; returns the mode obtained.
int SetSwapMode(const gl_state& gl, int requested);
// Letter-boxes a logical screen of lw x lh into a client area of cw x ch pixels.
void SetGLViewport(const gl_state& gl, int cw, int ch, int lw, int lh);
void SwapGLBuffers(const gl_state& gl);
void DestroyGLContext(gl_state& gl);
bool gl_context_exists(const gl_state& gl);

// The viewport SetGLViewport computes (x, y, width, height).
struct gl_viewport {
  int x, y, w, h;
};
gl_viewport letterbox_viewport(int cw, int ch, int lw, int lh);

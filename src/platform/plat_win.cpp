// A program window over SDL.
#include "platform/plat_win.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/sys_gl.h"

// Creates, sizes and switches an SDL window and keeps its state in the caller's window_state. The
// window starts hidden, is fitted to its display by size_main_window and is shown by
// toggle_fullscreen when asked. Window events maintain the focus and dirty flags; the cursor code
// relies on the focus flag, so the clip has to be updated again after a focus change. Client sizes
// are drawable pixels, while SDL positions and sizes use window coordinates.
bool create_main_window(window_state& w, const char* title) {
  gl_surface_attributes();
  w.window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w.window) return false;
  SDL_GL_GetDrawableSize(w.window, &w.client_w, &w.client_h);
  return true;
}

void size_main_window(window_state& win) {
  if (!win.window) return;
  // The display's scale factor stands for the window's DPI (96 at scale 1).
  int ww0 = 0, wh0 = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(win.window, &ww0, &wh0);
  SDL_GL_GetDrawableSize(win.window, &dw, &dh);
  // A window 1280 wide with a drawable of 1920 gives 96 * 1920 / 1280 = 144; an unknown size
  // counts as 96.
  const int dpi = ww0 > 0 && dw > 0 ? static_cast<int>(std::lround(96.0 * dw / ww0)) : 96;
  auto muldiv = [](int a, int b, int c) { return static_cast<int>(std::lround(static_cast<double>(a) * b / c)); };
  int w = muldiv(1280, dpi, 96);
  int h = muldiv(720, dpi, 96);
  SDL_Rect work{};
  const int display = SDL_GetWindowDisplayIndex(win.window);
  if (display >= 0 && SDL_GetDisplayUsableBounds(display, &work) == 0) {
    // Leaves a tenth of the usable height and 40 more free. At scale 1, a usable height of 768
    // gives 691 - 40 = 651, so the 720 high window becomes 868 x 651. Results of 200 or less are
    // ignored.
    const int hh = work.h * 9 / 10 - 40;
    const int ww = work.w * 9 / 10;
    if (hh > 200 && h > hh) {
      h = hh;
      w = hh * 4 / 3;
    }
    // Tested after the height, because the width set there can still be too large.
    if (ww > 200 && w > ww) {
      w = ww;
      h = ww * 3 / 4;
    }
  }
  // SDL sizes in window coordinates; the drawable is dpi/96 times larger.
  SDL_SetWindowSize(win.window, muldiv(w, 96, dpi), muldiv(h, 96, dpi));
  // Read back from SDL instead of computed, since the window may not get exactly the size
  // requested.
  SDL_GL_GetDrawableSize(win.window, &win.client_w, &win.client_h);
}

void force_foreground(const window_state& w) {
  if (!w.window) return;
  SDL_RaiseWindow(w.window);
  SDL_SetWindowInputFocus(w.window);
}

void toggle_fullscreen(window_state& w, bool show) {
  if (!w.window) return;
  if (!w.fullscreen) {
    // The placement has to be saved before border, position and size change, or the way back would
    // restore the full-screen one.
    SDL_GetWindowPosition(w.window, &w.saved_x, &w.saved_y);
    SDL_GetWindowSize(w.window, &w.saved_w, &w.saved_h);
    SDL_Rect r{};
    // SDL returns a negative index on failure; the first display is used then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(w.window));
    SDL_GetDisplayBounds(display, &r);
    SDL_SetWindowBordered(w.window, SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(w.window, SDL_TRUE);
    SDL_SetWindowPosition(w.window, r.x, r.y);
    SDL_SetWindowSize(w.window, r.w, r.h + 1);  // one pixel taller: not taken for exclusive full screen
    w.fullscreen = true;
  } else {
    SDL_SetWindowBordered(w.window, SDL_TRUE);
    SDL_SetWindowAlwaysOnTop(w.window, SDL_FALSE);
    SDL_SetWindowSize(w.window, w.saved_w, w.saved_h);
    SDL_SetWindowPosition(w.window, w.saved_x, w.saved_y);
    w.fullscreen = false;
  }
  if (show) SDL_ShowWindow(w.window);
  read_client_size(w);
}

void update_mouse_clip(const window_state& w, bool capture) {
  if (!w.window) return;
  // Capture applies only with the focus, so switching to another program frees the cursor.
  const bool clip = capture && w.active;
  SDL_SetWindowGrab(w.window, clip ? SDL_TRUE : SDL_FALSE);
  // Relative mode hides the cursor and gives unaccelerated motion; it does not exist everywhere.
  if (SDL_SetRelativeMouseMode(clip ? SDL_TRUE : SDL_FALSE) != 0 || !clip) {
    // Reached when relative mode is off or unavailable. An active full-screen window hides the
    // cursor even without capture.
    const bool hide = w.active && (w.fullscreen || clip);
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
  }
}

bool read_client_size(window_state& w) {
  if (!w.window || (SDL_GetWindowFlags(w.window) & SDL_WINDOW_MINIMIZED)) return false;
  SDL_GL_GetDrawableSize(w.window, &w.client_w, &w.client_h);
  return true;
}

window_event handle_window_event(window_state& w, const SDL_Event& e) {
  if (e.type != SDL_WINDOWEVENT || !w.window || e.window.windowID != SDL_GetWindowID(w.window))
    return window_event::none;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_MOVED: return window_event::moved;
    // SDL can send both events for one resize, so the owner's resize handling has to tolerate
    // being run twice.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: return window_event::resized;
    case SDL_WINDOWEVENT_FOCUS_GAINED: w.active = true; return window_event::focus_gained;
    case SDL_WINDOWEVENT_FOCUS_LOST: w.active = false; return window_event::focus_lost;
    case SDL_WINDOWEVENT_EXPOSED: w.dirty = true; return window_event::exposed;
    case SDL_WINDOWEVENT_CLOSE: return window_event::close;
    default: return window_event::none;
  }
}

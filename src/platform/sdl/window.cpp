// A program window over SDL.
#include "platform/window_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "platform/display_check.h"
#include "platform/sys_gl.h"

// Runs a program window from creation to destruction and turns SDL's event queue into calls on a
// sink. window_system_start has to bring up video before the window is created, hidden, and then
// sized and shown. In each pump, pump_window_events sends window events through
// handle_window_event and input through RawInput_HandleEvent. Shared between these steps,
// window_state holds the handle, the drawable size in pixels, the focus flag and the windowed
// rectangle saved for leaving full screen.
bool create_main_window(window_state& w, const char* title) {
  gl_surface_attributes();
  w.window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w.window) {
    LOG_ERROR_F("SDL_CreateWindow: %s", SDL_GetError());
    return false;
  }
  SDL_GL_GetDrawableSize(w.window, &w.client_w, &w.client_h);
  return true;
}

void size_main_window(window_state& win) {
  if (!win.window) return;
  // The display's scale factor stands for the window's DPI (96 at scale 1).
  int ww0 = 0, wh0 = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(win.window, &ww0, &wh0);
  SDL_GL_GetDrawableSize(win.window, &dw, &dh);
  // A window 1280 units wide with a drawable 2560 pixels wide gives 96 * 2560 / 1280 = 192. If
  // either width is zero the scale is taken as 1, which also avoids dividing by zero.
  const int dpi = ww0 > 0 && dw > 0 ? static_cast<int>(std::lround(96.0 * dw / ww0)) : 96;
  SDL_Rect work{};
  const int display = SDL_GetWindowDisplayIndex(win.window);
  // When the display or its bounds cannot be read, main_client_size gets a work area of 0 by 0,
  // never a half-filled one.
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &work) != 0) work = SDL_Rect{};
  const client_size c = main_client_size(dpi, work.w, work.h);
  // SDL sizes in window coordinates; the drawable is dpi/96 times larger.
  auto muldiv = [](int a, int b, int d) { return static_cast<int>(std::lround(static_cast<double>(a) * b / d)); };
  // At 192 dpi a client width of 1600 pixels becomes 1600 * 96 / 192 = 800 window units.
  SDL_SetWindowSize(win.window, muldiv(c.w, 96, dpi), muldiv(c.h, 96, dpi));
  // Read back because SDL or the window manager may grant another size than the one asked for.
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
    // Position and size are saved before the border or bounds change; afterwards the windowed
    // values would be lost.
    SDL_GetWindowPosition(w.window, &w.saved_x, &w.saved_y);
    SDL_GetWindowSize(w.window, &w.saved_w, &w.saved_h);
    SDL_Rect r{};
    // A failed lookup returns a negative index, which becomes display 0.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(w.window));
    SDL_GetDisplayBounds(display, &r);
    SDL_SetWindowBordered(w.window, SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(w.window, SDL_TRUE);
    SDL_SetWindowPosition(w.window, r.x, r.y);
    SDL_SetWindowSize(w.window, r.w, r.h + 1);  // one pixel taller: not taken for exclusive full screen
    w.fullscreen = true;
  } else {
    // The saved rectangle was taken with the border on, so the border comes back before size and
    // position are restored.
    SDL_SetWindowBordered(w.window, SDL_TRUE);
    SDL_SetWindowAlwaysOnTop(w.window, SDL_FALSE);
    SDL_SetWindowSize(w.window, w.saved_w, w.saved_h);
    SDL_SetWindowPosition(w.window, w.saved_x, w.saved_y);
    w.fullscreen = false;
  }
  if (show) SDL_ShowWindow(w.window);
  // Both branches change the drawable, so the stored client size is refreshed at once instead of
  // waiting for a resize event.
  read_client_size(w);
}

void update_mouse_clip(window_state& w, bool capture) {
  if (!w.window) return;
  // Capture holds only while the window has focus. handle_window_event just records focus in
  // w.active, so this function has to run again after a focus change for the grab to follow.
  const bool clip = capture && w.active;
  SDL_SetWindowGrab(w.window, clip ? SDL_TRUE : SDL_FALSE);
  // Relative mode hides the cursor and gives unaccelerated motion; it does not exist everywhere.
  if (SDL_SetRelativeMouseMode(clip ? SDL_TRUE : SDL_FALSE) != 0 || !clip) {
    SDL_ShowCursor(w.active && (w.fullscreen || clip) ? SDL_DISABLE : SDL_ENABLE);
  }
  w.hide_cursor = w.fullscreen || clip;
}

// Lets go of the grab and relative mode but leaves the cursor setting and w.hide_cursor as they
// were.
void release_mouse_clip(window_state& w) {
  if (!w.window) return;
  SDL_SetWindowGrab(w.window, SDL_FALSE);
  SDL_SetRelativeMouseMode(SDL_FALSE);
}

bool read_client_size(window_state& w) {
  // A minimised window keeps its last client size; false tells the caller that client_w and
  // client_h were not updated.
  if (!w.window || (SDL_GetWindowFlags(w.window) & SDL_WINDOW_MINIMIZED)) return false;
  SDL_GL_GetDrawableSize(w.window, &w.client_w, &w.client_h);
  return true;
}

window_event handle_window_event(window_state& w, const SDL_Event& e) {
  // The queue is shared by all SDL windows, so events carrying another window's id are dropped
  // here.
  if (e.type != SDL_WINDOWEVENT || !w.window || e.window.windowID != SDL_GetWindowID(w.window))
    return window_event::none;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_MOVED: return window_event::moved;
    // SDL can send both events for one resize by the user, so the receiver may be told twice and
    // must cope with the repeat.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: return window_event::resized;
    case SDL_WINDOWEVENT_FOCUS_GAINED: w.active = true; return window_event::focus_gained;
    case SDL_WINDOWEVENT_FOCUS_LOST: w.active = false; return window_event::focus_lost;
    case SDL_WINDOWEVENT_EXPOSED: w.dirty = true; return window_event::exposed;
    case SDL_WINDOWEVENT_CLOSE: return window_event::close;
    default: return window_event::none;
  }
}

void show_main_window(const window_state& w) {
  if (w.window) SDL_ShowWindow(w.window);
}

bool window_has_focus(const window_state& w) {
  return w.window && (SDL_GetWindowFlags(w.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void set_window_title(const window_state& w, const char* text) {
  if (w.window) SDL_SetWindowTitle(w.window, text);
}

void destroy_main_window(window_state& w) {
  if (w.window) SDL_DestroyWindow(w.window);
  // A GL context for this window has to be destroyed first, since DestroyGLContext still uses the
  // window handle.
  w.window = nullptr;
}

// ---- the window system ----------------------------------------------------------------------

bool window_system_start(window_state& w) {
  // The video subsystem stands for the window class; the DPI awareness is SDL's own.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    LOG_ERROR_F("SDL video: %s", SDL_GetError());
    return false;
  }
  w.video = true;
  return true;
}

bool window_system_shows_windows() { return video_driver_shows_windows(SDL_GetCurrentVideoDriver()); }

const char* window_system_name() {
  // SDL returns null while no video driver is running, hence the fallback name.
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver ? driver : "none";
}

void window_system_stop(window_state& w) {
  // SDL counts subsystem starts, so the flag pairs one stop with one successful start; an extra
  // stop could end video for another user of it.
  if (w.video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  w.video = false;
}

bool pump_window_events(window_state& w, raw_input_state& raw, const window_event_sink& sink) {
  bool quit = false;
  SDL_Event e;
  // The queue is emptied even after a quit event, so later key releases still reach the key state.
  while (SDL_PollEvent(&e)) {
    window_event kind = window_event::none;
    switch (e.type) {
      case SDL_QUIT: quit = true; break;
      case SDL_WINDOWEVENT: kind = handle_window_event(w, e); break;
      case SDL_JOYDEVICEADDED:
      case SDL_JOYDEVICEREMOVED: kind = window_event::devices_changed; break;
      default:
        // The key state is already updated when the sink hears of a press. Code 0 means there was
        // no new press, as for releases, repeats and mouse events.
        if (const key_press k = RawInput_HandleEvent(raw, e); k.code != 0 && sink.key) sink.key(k);
        break;
    }
    // Closing ends the program loop through the return value, and the sink is still told below.
    if (kind == window_event::close) quit = true;
    if (kind != window_event::none && sink.window) sink.window(kind);
  }
  return quit;
}

bool show_message_box(const char* caption, const char* text) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, nullptr) == 0;
}

// The Linux scheduler's sleeps are fine already.
void fine_timer_begin() {}
void fine_timer_end() {}

// ---- out of the way and back ------------------------------------------------------------------

void hide_main_window(const window_state& w) {
  if (w.window) SDL_HideWindow(w.window);
}

void minimise_main_window(const window_state& w) {
  if (w.window) SDL_MinimizeWindow(w.window);
}

void restore_main_window(const window_state& w) {
  if (w.window) SDL_RestoreWindow(w.window);
}

bool window_is_minimised(const window_state& w) {
  // A missing window counts as minimised, so callers need no separate check for it.
  return !w.window || (SDL_GetWindowFlags(w.window) & SDL_WINDOW_MINIMIZED) != 0;
}

// SDL's cursor visibility holds for all its windows; the flag keeps the record in step.
void hide_cursor_over_window(window_state& w) {
  w.hide_cursor = true;
  SDL_ShowCursor(SDL_DISABLE);
}

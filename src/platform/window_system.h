// A program window: creation and sizing, borderless full screen, foreground, cursor confinement
// and what its window events mean; and the window system under it (start and stop, the event
// pump, titles, message boxes, the timer resolution). The game window and the launcher's window
// both use it; what is drawn into the window is the caller's. SDL2 implements it on Linux
// (sdl/window.cpp), Win32 on Windows (win32/window.cpp).
#pragma once

#include "platform/native_window.h"
#include "platform/raw_input.h"

#ifndef _WIN32
union SDL_Event;
#endif

struct window_state {
  native_window window = nullptr;
  bool video = false;                   // the window system is up (SDL video; the Win32 window class)
  int client_w = 1280, client_h = 720;  // drawable size in pixels
  bool active = false;                  // the window has the keyboard focus
  bool fullscreen = false;
  int saved_x = 0, saved_y = 0, saved_w = 0, saved_h = 0;  // placement before full screen
  unsigned long saved_style = 0, saved_exstyle = 0;        // Win32 window styles before full screen
  bool hide_cursor = false;  // no cursor over the client area (full screen, or captured while active)
  bool dirty = false;        // a frame must be presented
};

// The client area a new main window gets: 1280 x 720 at the window's DPI (96 = scale 1), brought
// down to 4:3 shapes that fit 90 % of the monitor's work area (less 40 pixels of height for the
// frame). A work area side of 0 means unknown and limits nothing.
struct client_size {
  int w, h;
};
client_size main_client_size(int dpi, int work_w, int work_h);

// Creates the hidden, resizable GL window with the given title and a 1280 x 720 client area.
bool create_main_window(window_state& w, const char* title);
// Client size from the display scale and the usable area of the window's display.
void size_main_window(window_state& w);
// Switches between the window and borderless full screen on its display (the placement is kept
// for the way back), shows the window when show is set and reads the new client size.
void toggle_fullscreen(window_state& w, bool show);
void force_foreground(const window_state& w);
// Confines and hides the cursor when capture is set and the window is active, else releases it.
void update_mouse_clip(window_state& w, bool capture);
// Releases any confinement of the cursor (shutdown).
void release_mouse_clip(window_state& w);
// Reads the drawable size into client_w / client_h; false (sizes kept) while minimised.
bool read_client_size(window_state& w);
void show_main_window(const window_state& w);
// Whether the window has the keyboard focus now.
bool window_has_focus(const window_state& w);
void set_window_title(const window_state& w, const char* text);
// Destroys the window if it exists.
void destroy_main_window(window_state& w);

// What a window event means for the window's owner.
enum class window_event { none, moved, resized, focus_gained, focus_lost, exposed, close, devices_changed };
// Sorts an event of this window: keeps `active` and `dirty` up to date and returns the kind;
// none for events of other windows and other events.
#ifndef _WIN32
window_event handle_window_event(window_state& w, const SDL_Event& e);
#endif

// ---- the window system ----------------------------------------------------------------------
// Brings the window system up for w (the DPI awareness and the window class on Windows, SDL's
// video subsystem on Linux); false, logged, on failure. Sets w.video.
bool window_system_start(window_state& w);
// False when a window would be shown nowhere (SDL's off-screen and dummy drivers).
bool window_system_shows_windows();
// The window system's name for the log ("x11", "win32", ...).
const char* window_system_name();
// Takes the window system down again (after the window is destroyed).
void window_system_stop(window_state& w);

// Where the pump delivers what the window's events mean. Either may be null.
struct window_event_sink {
  void (*window)(window_event e) = nullptr;
  void (*key)(const key_press& k) = nullptr;  // first presses of keys (auto-repeat left out)
};
// Takes every pending event of the window system: keyboard and mouse input go to raw, window
// events and first key presses to the sink. True when the program was asked to quit (the
// window's close, a quit message).
bool pump_window_events(window_state& w, raw_input_state& raw, const window_event_sink& sink);

// A modal warning box without owner; false when none could be shown.
bool show_message_box(const char* caption, const char* text);

// The system timer at its finest (1 ms) while a game runs, and back.
void fine_timer_begin();
void fine_timer_end();

// ---- out of the way and back (the launcher while a game or the browser has the screen) -------
void hide_main_window(const window_state& w);
void minimise_main_window(const window_state& w);
// Back from minimised (or maximised) to the window's normal placement, shown.
void restore_main_window(const window_state& w);
// True while the window is minimised; also when there is no window.
bool window_is_minimised(const window_state& w);
// No cursor over the window's client area from now on.
void hide_cursor_over_window(window_state& w);

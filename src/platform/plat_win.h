// A program window: creation and sizing, borderless full screen, foreground, cursor confinement
// and what its window events mean. The game window and the launcher's window both use it; what
// is drawn into the window is the caller's.
#pragma once

#include "platform/native_window.h"

#ifndef _WIN32
union SDL_Event;
#endif

struct window_state {
  native_window window = nullptr;
  bool video = false;                   // the SDL video subsystem is up
  int client_w = 1280, client_h = 720;  // drawable size in pixels
  bool active = false;                  // the window has the keyboard focus
  bool fullscreen = false;
  int saved_x = 0, saved_y = 0, saved_w = 0, saved_h = 0;  // placement before full screen
  bool dirty = false;                                      // a frame must be presented
};

// Creates the hidden, resizable GL window with the given title and a 1280 x 720 client area.
bool create_main_window(window_state& w, const char* title);
// Client size from the display scale and the usable area of the window's display.
void size_main_window(window_state& w);
// Switches between the window and borderless full screen on its display (the placement is kept
// for the way back), shows the window when show is set and reads the new client size.
void toggle_fullscreen(window_state& w, bool show);
void force_foreground(const window_state& w);
// Confines and hides the cursor when capture is set and the window is active, else releases it.
void update_mouse_clip(const window_state& w, bool capture);
// Reads the drawable size into client_w / client_h; false (sizes kept) while minimised.
bool read_client_size(window_state& w);

// What a window event means for the window's owner.
enum class window_event { none, moved, resized, focus_gained, focus_lost, exposed, close };
// Sorts an event of this window: keeps `active` and `dirty` up to date and returns the kind;
// none for events of other windows and other events.
#ifndef _WIN32
window_event handle_window_event(window_state& w, const SDL_Event& e);
#endif

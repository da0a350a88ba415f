// The launcher's window: its events, the size it draws at, leaving and restoring full screen.
#pragma once

#include "launcher/menu/launcher_state.h"
#include "platform/raw_input.h"
#include "platform/window_system.h"

// Line metrics of a client area: the letter-boxed width p of the 16:9 picture, launcher units per
// pixel, and the stroke width of two pixels in launcher units.
struct launcher_metrics {
  double letterboxed_width;
  double units_per_pixel;
  double line_width;
};
launcher_metrics launcher_line_metrics(int width, int height);

// Viewport, smoothing and line width for a client area of width x height pixels (both non-zero).
void launcher_resized(launcher_state& L, int width, int height);
// What a window event means for the launcher: a new size, a focus loss (every key released; the
// window has left the front while the browser has the screen), the close, changed devices.
void launcher_window_event(launcher_state& L, window_event e);
// A first key press: Alt+Enter switches full screen and selects nothing.
void launcher_key(launcher_state& L, const key_press& k);
// Every pending event of the window system; its quit ends the loop.
void launcher_pump(launcher_state& L);

// Shows the window in front, in full screen when the setting says so, and starts the music.
void launcher_show(launcher_state& L);
// Full screen on or off as asked (nothing when it is already so), then the new client size.
void launcher_set_fullscreen(launcher_state& L, bool on);
bool launcher_minimised();
bool launcher_in_front();

// Whether a game window can be seen. Without a reachable X or Wayland server SDL falls back to a
// video driver that draws nowhere; a window run there would play on, invisible, until killed.
#pragma once

#include <string>

// False for SDL's drivers that show nothing (offscreen, dummy, evdev) and for none at all.
bool video_driver_shows_windows(const char* driver);

// The text a window run without a display ends with, naming the display variables as they are
// (either may be null: not set).
std::string no_display_text(const char* display, const char* wayland_display);
// The same for this process's environment.
std::string no_display_text();

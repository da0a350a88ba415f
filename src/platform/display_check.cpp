// The no-display check of a window run.
#include "platform/display_check.h"

#include <cstdlib>
#include <cstring>

bool video_driver_shows_windows(const char* driver) {
  if (!driver || !*driver) return false;
  // Names are compared whole and with case, so a driver not in this list counts as one that shows
  // windows.
  for (const char* nowhere : {"offscreen", "dummy", "evdev"})
    if (!std::strcmp(driver, nowhere)) return false;
  return true;
}

std::string no_display_text(const char* display, const char* wayland_display) {
  // A variable set to an empty string counts as not set. Each pointer is tested for null before it
  // is read, and the two flags guard its use in the text below.
  const bool x = display && *display, wayland = wayland_display && *wayland_display;
  std::string why;
  if (!x && !wayland) {
    why = "DISPLAY and WAYLAND_DISPLAY are not set";
  } else {
    why = "the display server (";
    if (x) why += std::string("DISPLAY=") + display;
    if (x && wayland) why += ", ";
    if (wayland) why += std::string("WAYLAND_DISPLAY=") + wayland_display;
    why += ") cannot be reached";
  }
  return "no display: " + why +
         ", so the game window cannot be shown. Start it from a desktop session, or add --hidden to run without a "
         "window.";
}

std::string no_display_text() { return no_display_text(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")); }

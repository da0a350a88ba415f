// The no-display check: which video drivers show a window, and what a run without one is told.
#include "platform/display_check.h"

#include <gtest/gtest.h>

namespace {

// Checks two functions against tables: one tells from a video driver's name whether it shows
// windows, the other builds the message for a run without a display. An empty or null driver name
// counts as showing nothing.
TEST(DisplayCheck, DriversThatShowNothing) {
  const struct {
    const char* driver;
    bool shows;
  } cases[] = {{"x11", true},    {"wayland", true}, {"KMSDRM", true}, {"offscreen", false},
               {"dummy", false}, {"evdev", false},  {"", false},      {nullptr, false}};
  for (const auto& c : cases)
    EXPECT_EQ(video_driver_shows_windows(c.driver), c.shows) << (c.driver ? c.driver : "null");
}

// An empty variable is reported like an unset one, and only variables with a value are quoted in
// the reason.
TEST(DisplayCheck, TheTextNamesWhatIsMissing) {
  // Starts with a comma because it is joined directly to the reason.
  const char* const advice =
      ", so the game window cannot be shown. Start it from a desktop session, or add --hidden to run without a "
      "window.";
  const struct {
    const char *display, *wayland, *why;
  } cases[] = {
      {nullptr, nullptr, "DISPLAY and WAYLAND_DISPLAY are not set"},
      {"", "", "DISPLAY and WAYLAND_DISPLAY are not set"},
      {":99", nullptr, "the display server (DISPLAY=:99) cannot be reached"},
      {nullptr, "wayland-1", "the display server (WAYLAND_DISPLAY=wayland-1) cannot be reached"},
      {":0", "wayland-0", "the display server (DISPLAY=:0, WAYLAND_DISPLAY=wayland-0) cannot be reached"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(no_display_text(c.display, c.wayland), std::string("no display: ") + c.why + advice) << c.why;
}

}  // namespace

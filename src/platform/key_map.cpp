// The controls in words. Kept beside the mapping's rules (control_map.cpp) and the window's
// keys (plat_loop.cpp): a change there changes this text.
#include "platform/key_map.h"

#include <cstdio>

#include "base/log.h"

namespace {

// ", joystick button N" for a 0-based map entry; nothing for an entry that maps no button.
std::string joystick_button(int index) {
  return index >= 0 ? ", joystick button " + std::to_string(index + 1) : std::string();
}

}  // namespace

const char* const overlay_controls_line =
    "MOUSE/ARROWS: YOKE  CTRL/ALT: FIRE  SPACE/SHIFT: THUMB  5/6: COIN  P: PAUSE  F12: SNAP";

std::string key_map_text(const platform_settings& s, bool sequel) {
  std::string t;
  t += "yoke: mouse, arrow keys, joystick stick\n";
  t += "right trigger: left Ctrl, left mouse button" + joystick_button(s.button_fire_r) + "\n";
  t += std::string("left trigger: left Alt") + (sequel ? "" : ", right mouse button") +
       joystick_button(s.button_fire_l) + "\n";
  t += std::string("right thumb: Space") + (sequel ? ", right mouse button" : "") + joystick_button(s.button_thumb_r) +
       "\n";
  t += std::string("left thumb: left or right Shift") + (sequel ? ", middle mouse button" : "") +
       joystick_button(s.button_thumb_l) + "\n";
  t += "coins: 5 left" + (s.button_coin >= 0 ? " (or joystick button " + std::to_string(s.button_coin + 1) + ")" : "") +
       ", 6 right, 7 auxiliary; with a credit a trigger starts a game\n";
  char autofire[64];
  std::snprintf(autofire, sizeof autofire, "autofire: %s, %d/s (options page)\n", s.autofire ? "on" : "off",
                static_cast<int>(s.autofire_hz));
  t += autofire;
  t += "switches: F1 diagnostic (and the options page), F2 self test, F3 slam, F4 sound board test\n";
  t += "window: F8 mouse capture, Alt+Enter full screen, P or Pause pause, F12 snapshot to snap/, F5 / F7 save / load "
       "the state (sta/), Esc quit";
  return t;
}

void log_key_map_on_first_start(const platform_settings& s, bool sequel) {
  if (!s.first_start) return;
  LOG_INFO_F("key map:\n%s", key_map_text(s, sequel).c_str());
}

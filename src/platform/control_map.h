// The control mapping: the yoke, triggers, thumbs, coins and switches of the cabinet from the
// keyboard, the mouse and the joysticks. A pure function of what was read at one poll, the
// settings and the time, plus the mapping's own carried state; nothing here reads a device.
#pragma once

#include <cstdint>

#include "platform/joystick.h"
#include "shell/control_bindings.h"
#include "shell/platform.h"
#include "shell/settings.h"

// What the mapping carries from one poll to the next.
struct control_mapping {
  double mouse_x = 128, mouse_y = 128;                       // mouse yoke, 0-255, stays where moved
  double key_x = 0, key_y = 0;                               // arrow-key yoke, -128..127, springs back
  double previous_ms = 0;                                    // time of the previous poll, 0 = none yet
  bool self_test = false, diag = false, sound_test = false;  // latching service switches
  bool esc_latch = false;  // this Esc press closed the overlay; it does not end the run
};

// What one poll read from the keyboard, the mouse and the window, and the run's flags.
struct input_snapshot {
  const uint8_t* key_state = nullptr;  // 256 bytes by virtual-key code, 0x80 while down
  uint8_t mouse_buttons = 0;           // bit 0 left, bit 1 right, bit 2 middle
  int dx = 0, dy = 0;                  // mouse motion since the previous poll
  bool active = false;                 // the window has the keyboard focus
  bool overlay_open = false;
  // The CONTROLS page is open: what the player presses there is being bound, so no cabinet
  // button, coin or switch reaches the machine and no coin closes the overlay.
  bool binding_page = false;
  bool sequel = false;       // the sequel: right button = right thumb, middle = left thumb
  bool test_option = false;  // --test holds the self-test switch closed
  bool unpaced = false;      // turbo or hidden: centred yoke and the switches only
};

struct mapping_result {
  control_state controls;
  bool close_overlay = false;  // a coin while the overlay was open: close it and save
  bool quit = false;           // Esc while the overlay is closed: end the run
};

// One poll at now_ms. The joysticks are read as joystick_poll left them: every polled device
// that is connected, has an X/Y stick and is not on the ignore list adds its stick and buttons.
mapping_result map_controls(control_mapping& carried, const input_snapshot& in, const platform_settings& s,
                            const joystick_module& joy, double now_ms);

// An axis bound to a button counts as pressed this far (of 127) in its direction.
constexpr int axis_press = 64;

// True when one of the bindings is held: a key or mouse button while the window is active, a
// joystick button or axis of a device that counts (connected, X/Y stick, not ignored).
bool control_held(const effective_bindings& e, const input_snapshot& in, const platform_settings& s,
                  const joystick_module& joy);

// Axis a of a device that counts (it has the X/Y stick): x and y after the dead zone, then the
// extra axes; 0 for an axis the device lacks.
int joystick_axis(const joystick_info& info, int a);

// True when name contains one of the ';'-separated fragments (1 to 63 characters) of list.
bool joystick_name_ignored(const char* name, const char* list);

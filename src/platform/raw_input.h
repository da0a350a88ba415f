// Keyboard and mouse state from SDL events under the classic virtual-key codes (left and right
// modifiers and the keypad kept apart), the function keys, and the control mapping that turns
// mouse, arrow keys and joysticks into the yoke, triggers, thumbs and switches.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "shell/platform.h"

namespace vk {
constexpr int back = 8, tab = 9, clear = 12, enter = 13, shift = 16, control = 17, menu = 18, escape = 27;
constexpr int space = 32, prior = 33, next = 34, end = 35, home = 36, left = 37, up = 38, right = 39, down = 40;
constexpr int insert = 45, del = 46;
constexpr int numpad0 = 96, multiply = 106, add = 107, keypad_enter = 108, subtract = 109, decimal = 110,
              divide = 111;
constexpr int f1 = 112;  // F1..F24 follow
constexpr int lshift = 0xA0, rshift = 0xA1, lcontrol = 0xA2, rcontrol = 0xA3, lmenu = 0xA4, rmenu = 0xA5;
}  // namespace vk

struct raw_input_state {
  uint8_t key_state[256] = {};  // 0x80 while down
  uint8_t mouse_buttons = 0;    // bit 0 left, 1 right, 2 middle
  int dx = 0, dy = 0;           // motion since last taken
};

struct control_mapping {
  double mouse_x = 128, mouse_y = 128;  // mouse yoke, 0-255, stays where moved
  double key_x = 0, key_y = 0;          // arrow-key yoke, -128..127, springs back
  double previous_ms = 0;               // 0 = no poll yet
  bool self_test = false, diag = false, sound_test = false;
  bool esc_latch = false;
};

extern raw_input_state g_raw;
extern control_mapping g_map;

// The virtual-key code of an SDL scancode after the remapping (0 for keys without one).
int vk_from_scancode(SDL_Scancode sc);

// Clears the key state, the motion and the held buttons. 0 on success.
int RawInput_Initialize(SDL_Window* window);
// Keyboard, mouse button and motion events update the state; the window's key-down actions
// (Esc, F1, F2, F4, F8, Alt+Enter) run on first presses.
void RawInput_HandleEvent(const SDL_Event& e);
void RawInput_TakeMouseDelta(int& dx, int& dy);
// Releases every key (window deactivation).
void RawInput_ReleaseKeys();
inline bool key_down(int code) { return (g_raw.key_state[code & 0xFF] & 0x80) != 0; }

// plat_poll_input at a given time in milliseconds.
void poll_input_at(control_state& out, double now_ms);
// True when name contains one of the ';'-separated fragments (1 to 63 characters) of list.
bool joystick_name_ignored(const char* name, const char* list);

// Keyboard and mouse state from the window system's events (SDL events on Linux, Raw Input on
// Windows) under the classic virtual-key codes (left and right modifiers and the keypad kept
// apart): keys held, mouse buttons held and the motion since it was last taken. What a key press
// does is its window's business.
#pragma once

#include <cstdint>

#include "platform/native_window.h"
#include "platform/vk_codes.h"

#ifndef _WIN32
#include <SDL_scancode.h>
union SDL_Event;
#endif

// Mouse buttons held, as bits of raw_input_state::mouse_buttons.
constexpr uint8_t mouse_left = 1, mouse_right = 2, mouse_middle = 4;

struct raw_input_state {
  uint8_t key_state[256] = {};  // 0x80 while down
  uint8_t mouse_buttons = 0;    // bit 0 left, 1 right, 2 middle
  int dx = 0, dy = 0;           // motion since last taken
};

// The first press of a key (auto-repeat and keys already down do not count).
struct key_press {
  int code = 0;      // virtual-key code; 0 when the event was no first press
  bool alt = false;  // an Alt key was held
};

// Clears the key state, the motion and the held buttons. 0 on success, 1 without a window.
int RawInput_Initialize(raw_input_state& raw, native_window window);
#ifndef _WIN32
// The virtual-key code of an SDL scancode after the remapping (0 for keys without one).
int vk_from_scancode(SDL_Scancode sc);
// Keyboard, mouse button and motion events update the state; a key's first press is returned.
key_press RawInput_HandleEvent(raw_input_state& raw, const SDL_Event& e);
#endif
void RawInput_TakeMouseDelta(raw_input_state& raw, int& dx, int& dy);
// Releases every key (window deactivation).
void RawInput_ReleaseKeys(raw_input_state& raw);

inline bool key_down(const uint8_t* key_state, int code) { return (key_state[code & 0xFF] & 0x80) != 0; }
inline bool key_down(const raw_input_state& raw, int code) { return key_down(raw.key_state, code); }

// Keyboard and mouse state: the parts every window system shares.
#include "platform/raw_input.h"

#include <cstring>

// Collects SDL keyboard and mouse events into one raw_input_state that other code can query at any
// time. Key events are mapped from scancodes to virtual-key codes, which index the key table; a
// first press is also returned to the caller. Button bits follow press and release, while motion
// adds up until it is taken. Releasing the keys on deactivation matters because their key-up
// events may go to another window.
void set_button(raw_input_state& raw, uint8_t bit, bool down) {
  if (down) raw.mouse_buttons |= bit;
  else raw.mouse_buttons &= static_cast<uint8_t>(~bit);
}

void RawInput_TakeMouseDelta(raw_input_state& raw, int& dx, int& dy) {
  dx = raw.dx;
  dy = raw.dy;
  raw.dx = raw.dy = 0;
}

// Mouse buttons and pending motion are kept.
void RawInput_ReleaseKeys(raw_input_state& raw) { std::memset(raw.key_state, 0, sizeof raw.key_state); }

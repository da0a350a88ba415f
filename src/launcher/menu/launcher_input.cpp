// The launcher's input bits.
#include "launcher/menu/launcher_input.h"

#include "platform/control_map.h"
#include "platform/vk_codes.h"

namespace {

constexpr int mouse_step = 60;  // counts of motion per menu step
// With the comparisons below, -64 to 64 is the dead zone on both axes: -65 and 65 are the first
// values that count.
constexpr int stick_low = -64, stick_high = 65;

// Adds the motion; below -step gives `negative`, above +step `positive`, and either starts over.
int accumulate(int& sum, int motion, int negative, int positive) {
  sum += motion;
  // Exactly 60 counts is not yet a step, 61 is. The sum restarts from 0 and drops the excess, so a
  // sum of 50 plus a motion of 200 gives one step, not four.
  if (sum < -mouse_step) {
    sum = 0;
    return negative;
  }
  if (sum > mouse_step) {
    sum = 0;
    return positive;
  }
  return 0;
}

}  // namespace

// Keys, buttons and sticks set their bits in every reading while held; a mouse step sets its bit
// in one reading only. Opposite directions from different sources can both be set.
launcher_bits_result launcher_bits(mouse_accumulator& acc, const launcher_reading& in, const char* ignore) {
  launcher_bits_result r;
  const uint8_t none[256] = {};
  // Without a key table, every key reads as up.
  const uint8_t* keys = in.key_state ? in.key_state : none;
  const bool enter = key_down(keys, vk::enter), space = key_down(keys, vk::space);
  const bool ctrl = key_down(keys, vk::lcontrol), click = (in.mouse_buttons & mouse_left) != 0;
  if (key_down(keys, vk::left)) r.bits |= input_left;
  if (key_down(keys, vk::right)) r.bits |= input_right;
  if (key_down(keys, vk::up)) r.bits |= input_up;
  if (key_down(keys, vk::down)) r.bits |= input_down;
  if (key_down(keys, vk::escape)) r.bits |= input_quit;
  if (enter || space || ctrl || click) r.bits |= input_select;

  r.bits |= accumulate(acc.x, in.dx, input_left, input_right);
  r.bits |= accumulate(acc.y, in.dy, input_up, input_down);

  bool by_button = false;
  for (int i = 0; i < in.stick_count; ++i) {
    const stick_reading& s = in.sticks[i];
    if (!s.connected || !s.has_stick || joystick_name_ignored(s.name, ignore)) continue;
    if (s.x < stick_low) r.bits |= input_left;
    if (s.x >= stick_high) r.bits |= input_right;
    if (s.y < stick_low) r.bits |= input_up;
    if (s.y >= stick_high) r.bits |= input_down;
    for (int b = 0; b < 4; ++b) {
      if (!s.button[b]) continue;
      r.bits |= input_select;
      // A later pressed button overwrites an earlier one, so the highest device and button is
      // kept: button 2 on device 1 gives 112.
      r.identifier = 100 + 10 * i + b;
      by_button = true;
    }
  }
  // A joystick button takes precedence over keys and mouse; otherwise the sources add up, so left
  // Ctrl with Enter gives 5.
  if ((r.bits & input_select) && !by_button)
    r.identifier = (ctrl ? 4 : 0) + (space ? 2 : 0) + (enter ? 1 : 0) + (click ? 8 : 0);
  return r;
}

launcher_bits_result launcher_input(raw_input_state& raw, joystick_module& joy, mouse_accumulator& acc,
                                    const char* ignore) {
  launcher_reading in;
  in.key_state = raw.key_state;
  in.mouse_buttons = raw.mouse_buttons;
  RawInput_TakeMouseDelta(raw, in.dx, in.dy);

  stick_reading sticks[max_joysticks];
  // When the poll fails, stick_count stays 0 and keyboard and mouse still work.
  if (joystick_poll(joy) == 0) {
    for (int i = 0; i < joy.polled && i < max_joysticks; ++i) {
      stick_reading& s = sticks[in.stick_count++];
      const joystick_info& info = joystick_state(joy, i);
      s.name = joystick_name(joy, i);
      s.connected = joystick_connected(joy, i) != 0;
      s.has_stick = joystick_has_stick(joy, i) != 0;
      s.x = info.x;
      s.y = info.y;
      for (int b = 0; b < 4; ++b) s.button[b] = info.button[b] != 0;
    }
  }
  // Points at a local array, so the reading must not be kept beyond this call.
  in.sticks = sticks;
  return launcher_bits(acc, in, ignore);
}

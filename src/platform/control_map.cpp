// The control mapping.
#include "platform/control_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/raw_input.h"
#include "shell/control_settings.h"

namespace {

// The arrow-key yoke moves at step per poll while held and springs back at twice that speed.
void move_key_axis(double& axis, int direction, double step) {
  // The spring-back stops at zero instead of overshooting: from 5 with step 4, max(0, 5 - 8) gives
  // 0.
  if (direction != 0) axis += step * direction;
  else if (axis > 0) axis = std::max(0.0, axis - 2 * step);
  else if (axis < 0) axis = std::min(0.0, axis + 2 * step);
  axis = std::clamp(axis, -128.0, 127.0);
}

}  // namespace

// Axes 0 and 1 come from the x and y fields, higher ones from the array. An axis beyond the
// device's count or the array reads 0, as if at rest.
int joystick_axis(const joystick_info& info, int a) {
  if (a == 0) return info.x;
  if (a == 1) return info.y;
  return a < info.axes && a < joystick_axis_count ? info.axis[a] : 0;
}

bool joystick_name_ignored(const char* name, const char* list) {
  if (!name || !list) return false;
  const char* p = list;
  while (true) {
    const char* cut = std::strchr(p, ';');
    const size_t n = cut ? static_cast<size_t>(cut - p) : std::strlen(p);
    // Empty fragments, as in "a;;b", are skipped because strstr would find them in every name.
    // Those over 63 characters do not fit the buffer with its terminator and are skipped too. The
    // match is case-sensitive.
    if (n >= 1 && n <= 63) {
      char fragment[64];
      std::memcpy(fragment, p, n);
      fragment[n] = '\0';
      if (std::strstr(name, fragment)) return true;
    }
    if (!cut) return false;
    p = cut + 1;
  }
}

namespace {

// Keyboard and mouse bindings work only while the window is active.
bool local_held(const binding& b, const input_snapshot& in) {
  if (!in.active) return false;
  if (b.kind == binding_kind::key) return key_down(in.key_state, b.code);
  if (b.kind == binding_kind::mouse) return (in.mouse_buttons & b.code) != 0;
  return false;
}

// A joystick button, or an axis past half way in the binding's direction.
bool joystick_held(const binding& b, const joystick_info& info, int buttons) {
  if (b.kind == binding_kind::joy_button) return b.code < buttons && info.button[b.code];
  // The sign turns the wanted direction positive: a reading of -100 on a binding with sign -1
  // compares as 100.
  if (b.kind == binding_kind::joy_axis) return b.sign * joystick_axis(info, b.code) >= axis_press;
  return false;
}

// The devices whose stick and buttons count: connected, with an X/Y stick, not ignored.
bool device_counts(const joystick_module& joy, int i, const platform_settings& s) {
  return joystick_connected(joy, i) && joystick_has_stick(joy, i) &&
         !joystick_name_ignored(joystick_name(joy, i), s.joystick_ignore);
}

// The order must match the targets array in map_controls, which is paired with this one by index.
constexpr control_id button_controls[] = {control_id::fire_r, control_id::fire_l,   control_id::thumb_r,
                                          control_id::thumb_l, control_id::coin_l,  control_id::coin_r,
                                          control_id::coin_aux, control_id::slam};
// map_controls relies on these positions: 0 left, 1 right, 2 up, 3 down.
constexpr control_id yoke_controls[4] = {control_id::yoke_left, control_id::yoke_right, control_id::yoke_up,
                                         control_id::yoke_down};

}  // namespace

// Joystick bindings are checked on every counted device and, unlike keys and mouse buttons, also
// while the window is inactive.
bool control_held(const effective_bindings& e, const input_snapshot& in, const platform_settings& s,
                  const joystick_module& joy) {
  for (int k = 0; k < e.count; ++k) {
    if (local_held(e.items[k], in)) return true;
    if (!is_joystick(e.items[k])) continue;
    for (int i = 0; i < joy.polled; ++i)
      if (device_counts(joy, i, s) &&
          joystick_held(e.items[k], joystick_state(joy, i), joystick_button_count(joy, i)))
        return true;
  }
  return false;
}

// The controls are rebuilt on every poll; m carries over the yoke positions, the poll time and the
// Escape latch. Order matters: the overlay and autofire steps clear buttons that were read
// earlier.
mapping_result map_controls(control_mapping& m, const input_snapshot& in, const platform_settings& s,
                            const joystick_module& joy, double now) {
  mapping_result r;
  control_state& cs = r.controls;
  cs = control_state{0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  cs.test = m.self_test || in.test_option;
  cs.diag = m.diag;
  cs.sndtest = m.sound_test;
  // Unpaced polls carry the test switches and otherwise the defaults. They leave previous_ms
  // alone, so the next paced poll may see a long gap, which the clamp below limits.
  if (in.unpaced) return r;

  // A previous_ms of 0 means no earlier poll, so nothing moves. After a 5 second pause the yoke
  // moves as for 100 ms, and a clock that steps back counts as 0.
  double dt = m.previous_ms != 0 ? now - m.previous_ms : 0;
  m.previous_ms = now;
  dt = std::clamp(dt, 0.0, 100.0);

  // Buttons, coins and the slam switch: any of their bindings held.
  uint8_t* targets[] = {&cs.firer, &cs.firel, &cs.thumbr, &cs.thumbl, &cs.coinl, &cs.coinr, &cs.coinaux, &cs.slam};
  for (int k = 0; k < 8; ++k)
    *targets[k] = control_held(bindings_of(s, button_controls[k], in.sequel), in, s, joy) ? 1 : 0;

  // The yoke's directions: an axis bound to one adds its deflection that way, as a stick does;
  // keys, mouse buttons and joystick buttons drive the spring-back yoke of the arrow keys.
  effective_bindings yoke[4];
  for (int d = 0; d < 4; ++d) yoke[d] = bindings_of(s, yoke_controls[d], in.sequel);
  bool digital[4] = {};
  bool joystick_digital = false;  // a joystick button steers: the spring-back yoke moves in the background too
  double analog[4] = {};
  for (int d = 0; d < 4; ++d)
    for (int k = 0; k < yoke[d].count; ++k) {
      const binding& b = yoke[d].items[k];
      if (local_held(b, in)) digital[d] = true;
      for (int i = 0; i < joy.polled; ++i) {
        if (!device_counts(joy, i, s)) continue;
        const joystick_info& info = joystick_state(joy, i);
        if (b.kind == binding_kind::joy_axis) {
          // Negative deflection counts as 0, so each binding sees its own half of the axis: at
          // -50, left (sign -1) adds 50 and right (sign 1) adds nothing. Bindings and devices add
          // up.
          analog[d] += std::max(0, b.sign * joystick_axis(info, b.code));
        } else if (joystick_held(b, info, joystick_button_count(joy, i))) {
          digital[d] = true;
          joystick_digital = true;
        }
      }
    }

  const double invert = s.invert_pitch ? -1.0 : 1.0;
  if (in.active) {
    // The stored position is itself clamped, so after a push past the edge the first movement back
    // takes effect at once.
    m.mouse_x = std::clamp(m.mouse_x + in.dx * static_cast<double>(s.mouse_sensitivity), 0.0, 255.0);
    m.mouse_y = std::clamp(m.mouse_y + in.dy * static_cast<double>(s.mouse_sensitivity) * invert, 0.0, 255.0);
  }
  // Otherwise the key yoke is frozen where it stands, without springing back.
  if (in.active || joystick_digital) {
    // key_rate is in units per second: 200 over a 16 ms poll gives a step of 3.2.
    const double step = static_cast<double>(s.key_rate) * dt / 1000.0;
    // Opposite directions held together cancel to 0, which lets the axis spring back.
    const int hx = (digital[1] ? 1 : 0) - (digital[0] ? 1 : 0);
    const int hy = ((digital[3] ? 1 : 0) - (digital[2] ? 1 : 0)) * (s.invert_pitch ? -1 : 1);
    move_key_axis(m.key_x, hx, step);
    move_key_axis(m.key_y, hy, step);
  }
  double x = m.key_x + m.mouse_x + analog[1] - analog[0];
  double y = m.key_y + m.mouse_y + (analog[3] - analog[2]) * invert;

  bool overlay_open = in.overlay_open;
  // While bindings are being edited coins and slam are cleared too, so pressing a button to bind
  // it does not reach the machine.
  if (overlay_open && in.binding_page) {
    cs.firel = cs.firer = cs.thumbl = cs.thumbr = cs.coinl = cs.coinr = cs.coinaux = cs.slam = 0;
  } else if (overlay_open) {
    cs.firel = cs.firer = cs.thumbl = cs.thumbr = 0;
    if (cs.coinl || cs.coinr || cs.coinaux) {
      r.close_overlay = true;  // the coin still reaches the machine
      // Clearing the local copy makes the Escape check below treat the overlay as closed in this
      // same poll.
      overlay_open = false;
    }
  }

  if (s.autofire) {
    // At 10 Hz the period is 100 ms: held buttons pass for the first 50 ms and are cleared for the
    // rest. Autofire presses nothing by itself, and on the sequel the thumb buttons are left
    // steady.
    const double period = 1000.0 / static_cast<double>(s.autofire_hz);
    const bool on = std::fmod(now, period) < period / 2;
    if (!on) {
      cs.firer = cs.firel = 0;
      if (!in.sequel) cs.thumbr = cs.thumbl = 0;
    }
  }

  // The sum of keys, mouse and sticks can leave the byte range, so it is clamped before the cast,
  // which drops the fraction.
  cs.yaw = static_cast<uint8_t>(std::clamp(x, 0.0, 255.0));
  cs.pitch = static_cast<uint8_t>(std::clamp(y, 0.0, 255.0));

  // While the latch is set, a held Escape does not quit; releasing the key clears it, so the next
  // press can.
  if (!key_down(in.key_state, vk::escape)) m.esc_latch = false;
  else if (!overlay_open && !m.esc_latch) r.quit = true;
  return r;
}

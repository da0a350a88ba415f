// The control mapping.
#include "platform/control_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/raw_input.h"

namespace {

// The arrow-key yoke moves at step per poll while held and springs back at twice that speed.
void move_key_axis(double& axis, int direction, double step) {
  // Release stops exactly at centre: with step 4, an axis at 6 goes to 0, not -2.
  if (direction != 0) axis += step * direction;
  else if (axis > 0) axis = std::max(0.0, axis - 2 * step);
  else if (axis < 0) axis = std::min(0.0, axis + 2 * step);
  axis = std::clamp(axis, -128.0, 127.0);
}

}  // namespace

bool joystick_name_ignored(const char* name, const char* list) {
  if (!name || !list) return false;
  const char* p = list;
  while (true) {
    const char* cut = std::strchr(p, ';');
    const size_t n = cut ? static_cast<size_t>(cut - p) : std::strlen(p);
    // An empty fragment, as in "pad;;wheel", is skipped because strstr would find it in every
    // name; one over 63 characters would not fit the buffer with its terminator.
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

mapping_result map_controls(control_mapping& m, const input_snapshot& in, const platform_settings& s,
                            const joystick_module& joy, double now) {
  mapping_result r;
  control_state& cs = r.controls;
  cs = control_state{0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  cs.test = m.self_test || in.test_option;
  cs.diag = m.diag;
  cs.sndtest = m.sound_test;
  // Unpaced runs get centred axes and released buttons, with only the three switches set above;
  // the stored positions and previous_ms stay untouched.
  if (in.unpaced) return r;

  // The first poll has no earlier time and moves nothing. The clamp limits the jump after a stall:
  // at key_rate 200, a two-second gap moves a held axis by 20, not 400.
  double dt = m.previous_ms != 0 ? now - m.previous_ms : 0;
  m.previous_ms = now;
  dt = std::clamp(dt, 0.0, 100.0);

  auto down = [&](int code) { return key_down(in.key_state, code); };
  // Without this block the mouse and key positions hold where they were, while joysticks below
  // still count.
  if (in.active) {
    const double invert = s.invert_pitch ? -1.0 : 1.0;
    // Clamping the stored position discards travel past the edge, so moving back takes effect at
    // once.
    m.mouse_x = std::clamp(m.mouse_x + in.dx * static_cast<double>(s.mouse_sensitivity), 0.0, 255.0);
    m.mouse_y = std::clamp(m.mouse_y + in.dy * static_cast<double>(s.mouse_sensitivity) * invert, 0.0, 255.0);
    const uint8_t mb = in.mouse_buttons;
    cs.firer = down(vk::lcontrol) || (mb & mouse_left);
    // The right mouse button is left fire on the 1983 board but right thumb on the sequel.
    cs.firel = down(vk::lmenu) || (!in.sequel && (mb & mouse_right));
    cs.thumbr = down(vk::space) || (in.sequel && (mb & mouse_right));
    cs.thumbl = down(vk::lshift) || down(vk::rshift) || (in.sequel && (mb & mouse_middle));
    cs.coinl = down('5');
    cs.coinr = down('6');
    cs.coinaux = down('7');
    cs.slam = down(vk::f1 + 2);

    const double step = static_cast<double>(s.key_rate) * dt / 1000.0;
    const int hx = (down(vk::right) ? 1 : 0) - (down(vk::left) ? 1 : 0);
    const int hy = ((down(vk::down) ? 1 : 0) - (down(vk::up) ? 1 : 0)) * (s.invert_pitch ? -1 : 1);
    move_key_axis(m.key_x, hx, step);
    move_key_axis(m.key_y, hy, step);
  }
  double x = m.key_x + m.mouse_x;
  double y = m.key_y + m.mouse_y;

  const int buttons_map[5] = {s.button_fire_r, s.button_fire_l, s.button_thumb_r, s.button_thumb_l, s.button_coin};
  uint8_t* targets[5] = {&cs.firer, &cs.firel, &cs.thumbr, &cs.thumbl, &cs.coinl};
  for (int i = 0; i < joy.polled; ++i) {
    if (!joystick_connected(joy, i) || !joystick_has_stick(joy, i)) continue;
    if (joystick_name_ignored(joystick_name(joy, i), s.joystick_ignore)) continue;
    const joystick_info& info = joystick_state(joy, i);
    // Sticks add to the key and mouse position and to each other; the sum is limited only at the
    // end.
    x += info.x;
    y += info.y * (s.invert_pitch ? -1 : 1);
    for (int k = 0; k < 5; ++k) {
      const int b = buttons_map[k];
      // A negative number leaves the action unassigned, and the count check keeps the index within
      // the stick's buttons. Buttons are only ever set here, so a key press survives an idle
      // stick.
      if (b >= 0 && b < joystick_button_count(joy, i) && info.button[b]) *targets[k] = 1;
    }
  }

  bool overlay_open = in.overlay_open;
  if (overlay_open) {
    cs.firel = cs.firer = cs.thumbl = cs.thumbr = 0;
    if (cs.coinl || cs.coinr || cs.coinaux) {
      r.close_overlay = true;  // the coin still reaches the machine
      // Clearing the local copy also lets Escape quit in this same poll.
      overlay_open = false;
    }
  }

  if (s.autofire) {
    // Autofire only gates buttons already held: at 10 Hz the period is 100 ms, and they pass for
    // the first 50 ms and are released for the rest. On the sequel the thumb buttons are not
    // gated.
    const double period = 1000.0 / static_cast<double>(s.autofire_hz);
    const bool on = std::fmod(now, period) < period / 2;
    if (!on) {
      cs.firer = cs.firel = 0;
      if (!in.sequel) cs.thumbr = cs.thumbl = 0;
    }
  }

  // Clamp before narrowing: mouse 200 plus keys 127 gives 327, which becomes 255.
  cs.yaw = static_cast<uint8_t>(std::clamp(x, 0.0, 255.0));
  cs.pitch = static_cast<uint8_t>(std::clamp(y, 0.0, 255.0));

  // While the latch is set, a held Escape does not quit; it must be released first.
  if (!down(vk::escape)) m.esc_latch = false;
  else if (!overlay_open && !m.esc_latch) r.quit = true;
  return r;
}

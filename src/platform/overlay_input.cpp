// The overlay's input as a whole: a joystick standing in for the arrows and Enter, the way to
// the CONTROLS page and back, and that page's keys.
#include "platform/options_overlay.h"

#include <cstring>

#include "platform/control_map.h"
#include "platform/raw_input.h"

namespace {

constexpr int play_entry = overlay_entries - 1;

// The joystick's part of the overlay's keys: a stick pushed half way, or the D-pad, is an arrow,
// one of the first four buttons Enter (as in the launcher's menu).
void add_joystick_keys(uint8_t* keys, const joystick_module& joy, const char* ignore) {
  for (int i = 0; i < joy.polled; ++i) {
    if (!joystick_connected(joy, i) || !joystick_has_stick(joy, i) ||
        joystick_name_ignored(joystick_name(joy, i), ignore))
      continue;
    const joystick_info& info = joystick_state(joy, i);
    if (info.x <= -axis_press || info.hat_x < 0) keys[vk::left] = 0x80;
    if (info.x >= axis_press || info.hat_x > 0) keys[vk::right] = 0x80;
    if (info.y <= -axis_press || info.hat_y < 0) keys[vk::up] = 0x80;
    if (info.y >= axis_press || info.hat_y > 0) keys[vk::down] = 0x80;
    for (int b = 0; b < 4 && b < joystick_button_count(joy, i); ++b)
      if (info.button[b]) keys[vk::enter] = 0x80;
  }
}

}  // namespace

overlay_result options_handle_input(overlay_state& o, platform_settings& s, const overlay_input& in, double now) {
  uint8_t keys[256];
  std::memcpy(keys, in.key_state, sizeof keys);
  if (o.open && in.joy) add_joystick_keys(keys, *in.joy, s.joystick_ignore);
  auto newly = [&](int code) { return key_down(keys, code) && !(o.previous_keys[code] & 0x80); };

  overlay_result r;
  if (o.open && o.controls.open) {
    const page_keys k{newly(vk::up),    newly(vk::down),   newly(vk::left),
                      newly(vk::right), newly(vk::enter),  newly(vk::escape),
                      newly(vk::del) || newly(vk::back)};
    const bool f1 = newly(vk::f1);
    std::memcpy(o.previous_keys, keys, sizeof o.previous_keys);
    if (f1) {  // F1 closes the whole overlay, as on the OPTIONS page
      o.controls.open = false;
      options_close(o);
      r.closed = r.save = true;
      return r;
    }
    const capture_view v{in.key_state, in.mouse_buttons, in.joy, s.joystick_ignore};
    const page_result p = controls_page_handle(o.controls, s, k, v, in.sequel, now);
    r.save_controls = p.save;
    if (p.closed) {  // back on the OPTIONS page, where the page was opened
      o.selection = play_entry;
      o.controls_button = true;
    }
    return r;
  }
  if (o.open) {
    const bool on_play = o.selection == play_entry;
    if (newly(vk::tab) || (on_play && o.controls_button && newly(vk::enter))) {
      std::memcpy(o.previous_keys, keys, sizeof o.previous_keys);
      controls_page_open(o.controls);
      return r;
    }
    if (on_play && (newly(vk::left) || newly(vk::right))) o.controls_button = !o.controls_button;
  }
  r = options_handle_keys(o, s, keys, now);
  if (!o.open || o.selection != play_entry) o.controls_button = false;
  return r;
}

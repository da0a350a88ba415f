// Keyboard and mouse state, the window's function keys, and the control mapping.
#include "platform/raw_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/joystick.h"
#include "platform/options_overlay.h"
#include "platform/plat_win.h"
#include "shell/log.h"
#include "shell/options.h"
#include "shell/settings.h"

raw_input_state g_raw;
control_mapping g_map;

namespace {

// Mouse buttons held, as bits of mouse_buttons.
constexpr uint8_t mouse_left = 1, mouse_right = 2, mouse_middle = 4;

void toggle_switch(bool& sw, const char* format) {
  sw = !sw;
  plat_log(LOG_INFO, __FILE__, __LINE__, "WndProc", format, sw ? "CLOSED" : "open");
}

// The window's key-down actions, on the first press of a key only.
void key_pressed(int code) {
  switch (code) {
    case vk::escape:
      if (!g_overlay.open) g_options.quit = true;
      break;
    case vk::f1:
      toggle_switch(g_map.diag, "diagnostic switch %s (F1)");
      break;
    case vk::f1 + 1:
      toggle_switch(g_map.self_test, "self-test switch %s (F2)");
      plat_set_title(g_map.self_test
                         ? "self-test switch ON: statistics (7 = options) in the attract mode; the self test after a reset"
                         : "self-test switch off");
      break;
    case vk::f1 + 3:
      toggle_switch(g_map.sound_test, "sound board test switch %s (F4)");
      plat_set_title(g_map.sound_test ? "sound board test switch ON: it plays every sound in turn"
                                      : "sound board test switch off");
      break;
    case vk::f1 + 7:
      g_settings.mouse_capture = !g_settings.mouse_capture;  // not saved
      update_mouse_clip();
      break;
    default:
      break;
  }
}

void keyboard_event(const SDL_KeyboardEvent& k) {
  const int code = vk_from_scancode(k.keysym.scancode);
  if (code == 0) return;
  const bool down = k.type == SDL_KEYDOWN;
  if (down && k.repeat == 0 && !key_down(code)) {
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0 || key_down(vk::lmenu) || key_down(vk::rmenu);
    if (code == vk::enter && alt) {
      toggle_fullscreen();
      g_raw.key_state[vk::enter] = 0;  // the overlay does not see this Enter
      return;
    }
    key_pressed(code);
  }
  g_raw.key_state[code] = down ? 0x80 : 0;
}

void set_button(uint8_t bit, bool down) {
  if (down) g_raw.mouse_buttons |= bit;
  else g_raw.mouse_buttons &= static_cast<uint8_t>(~bit);
}

}  // namespace

int vk_from_scancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return vk::f1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return vk::f1 + 12 + (sc - SDL_SCANCODE_F13);
  // Keypad keys count as keypad digits whatever Num Lock says; the dedicated cursor block keeps
  // its own codes.
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return vk::numpad0 + 1 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return vk::numpad0;
    case SDL_SCANCODE_KP_PERIOD: return vk::decimal;
    case SDL_SCANCODE_KP_ENTER: return vk::keypad_enter;
    case SDL_SCANCODE_KP_MULTIPLY: return vk::multiply;
    case SDL_SCANCODE_KP_PLUS: return vk::add;
    case SDL_SCANCODE_KP_MINUS: return vk::subtract;
    case SDL_SCANCODE_KP_DIVIDE: return vk::divide;
    case SDL_SCANCODE_CLEAR: return vk::numpad0 + 5;
    case SDL_SCANCODE_RETURN: return vk::enter;
    case SDL_SCANCODE_ESCAPE: return vk::escape;
    case SDL_SCANCODE_SPACE: return vk::space;
    case SDL_SCANCODE_TAB: return vk::tab;
    case SDL_SCANCODE_BACKSPACE: return vk::back;
    case SDL_SCANCODE_LSHIFT: return vk::lshift;
    case SDL_SCANCODE_RSHIFT: return vk::rshift;
    case SDL_SCANCODE_LCTRL: return vk::lcontrol;
    case SDL_SCANCODE_RCTRL: return vk::rcontrol;
    case SDL_SCANCODE_LALT: return vk::lmenu;
    case SDL_SCANCODE_RALT: return vk::rmenu;
    case SDL_SCANCODE_PAGEUP: return vk::prior;
    case SDL_SCANCODE_PAGEDOWN: return vk::next;
    case SDL_SCANCODE_END: return vk::end;
    case SDL_SCANCODE_HOME: return vk::home;
    case SDL_SCANCODE_LEFT: return vk::left;
    case SDL_SCANCODE_UP: return vk::up;
    case SDL_SCANCODE_RIGHT: return vk::right;
    case SDL_SCANCODE_DOWN: return vk::down;
    case SDL_SCANCODE_INSERT: return vk::insert;
    case SDL_SCANCODE_DELETE: return vk::del;
    default: return 0;
  }
}

int RawInput_Initialize(SDL_Window* window) {
  g_raw = raw_input_state{};
  if (!window) return 1;
  SDL_ShowCursor(SDL_ENABLE);
  return 0;
}

void RawInput_HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      keyboard_event(e.key);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_LEFT) set_button(mouse_left, down);
      else if (e.button.button == SDL_BUTTON_RIGHT) set_button(mouse_right, down);
      else if (e.button.button == SDL_BUTTON_MIDDLE) set_button(mouse_middle, down);
      break;
    }
    case SDL_MOUSEMOTION:
      g_raw.dx += e.motion.xrel;
      g_raw.dy += e.motion.yrel;
      break;
    default:
      break;
  }
}

void RawInput_TakeMouseDelta(int& dx, int& dy) {
  dx = g_raw.dx;
  dy = g_raw.dy;
  g_raw.dx = g_raw.dy = 0;
}

void RawInput_ReleaseKeys() { std::memset(g_raw.key_state, 0, sizeof g_raw.key_state); }

bool joystick_name_ignored(const char* name, const char* list) {
  if (!name || !list) return false;
  const char* p = list;
  while (true) {
    const char* cut = std::strchr(p, ';');
    const size_t n = cut ? static_cast<size_t>(cut - p) : std::strlen(p);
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

void poll_input_at(control_state& cs, double now) {
  cs = control_state{0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  cs.test = g_map.self_test || g_options.test;
  cs.diag = g_map.diag;
  cs.sndtest = g_map.sound_test;
  if (g_options.turbo || g_options.hidden) return;

  double dt = g_map.previous_ms != 0 ? now - g_map.previous_ms : 0;
  g_map.previous_ms = now;
  dt = std::clamp(dt, 0.0, 100.0);
  int dx = 0, dy = 0;
  RawInput_TakeMouseDelta(dx, dy);

  const platform_settings& s = g_settings;
  const bool sequel = g_options.sequel;
  if (g_win.active) {
    const double invert = s.invert_pitch ? -1.0 : 1.0;
    g_map.mouse_x = std::clamp(g_map.mouse_x + dx * static_cast<double>(s.mouse_sensitivity), 0.0, 255.0);
    g_map.mouse_y = std::clamp(g_map.mouse_y + dy * static_cast<double>(s.mouse_sensitivity) * invert, 0.0, 255.0);
    const uint8_t mb = g_raw.mouse_buttons;
    cs.firer = key_down(vk::lcontrol) || (mb & mouse_left);
    cs.firel = key_down(vk::lmenu) || (!sequel && (mb & mouse_right));
    cs.thumbr = key_down(vk::space) || (sequel && (mb & mouse_right));
    cs.thumbl = key_down(vk::lshift) || key_down(vk::rshift) || (sequel && (mb & mouse_middle));
    cs.coinl = key_down('5');
    cs.coinr = key_down('6');
    cs.coinaux = key_down('7');
    cs.slam = key_down(vk::f1 + 2);

    const double step = static_cast<double>(s.key_rate) * dt / 1000.0;
    const int hx = (key_down(vk::right) ? 1 : 0) - (key_down(vk::left) ? 1 : 0);
    int hy = (key_down(vk::down) ? 1 : 0) - (key_down(vk::up) ? 1 : 0);
    if (s.invert_pitch) hy = -hy;
    for (auto [axis, dir] : {std::pair<double*, int>{&g_map.key_x, hx}, std::pair<double*, int>{&g_map.key_y, hy}}) {
      if (dir != 0) *axis += step * dir;
      else if (*axis > 0) *axis = std::max(0.0, *axis - 2 * step);
      else if (*axis < 0) *axis = std::min(0.0, *axis + 2 * step);
      *axis = std::clamp(*axis, -128.0, 127.0);
    }
  }
  double x = g_map.key_x + g_map.mouse_x;
  double y = g_map.key_y + g_map.mouse_y;

  joystick_poll();
  const int buttons_map[5] = {s.button_fire_r, s.button_fire_l, s.button_thumb_r, s.button_thumb_l, s.button_coin};
  uint8_t* targets[5] = {&cs.firer, &cs.firel, &cs.thumbr, &cs.thumbl, &cs.coinl};
  for (int i = 0; i < joystick_polled_count(); ++i) {
    if (!joystick_connected(i) || !joystick_has_stick(i)) continue;
    if (joystick_name_ignored(joystick_name(i), s.joystick_ignore)) continue;
    const joystick_info& info = joystick_state(i);
    x += info.x;
    y += info.y * (s.invert_pitch ? -1 : 1);
    for (int m = 0; m < 5; ++m) {
      const int b = buttons_map[m];
      if (b >= 0 && b < joystick_button_count(i) && info.button[b]) *targets[m] = 1;
    }
  }

  if (g_overlay.open) {
    cs.firel = cs.firer = cs.thumbl = cs.thumbr = 0;
    if (cs.coinl || cs.coinr || cs.coinaux) options_close();
  }

  if (s.autofire) {
    const double period = 1000.0 / static_cast<double>(s.autofire_hz);
    const bool on = std::fmod(now, period) < period / 2;
    if (!on) {
      cs.firer = cs.firel = 0;
      if (!sequel) cs.thumbr = cs.thumbl = 0;
    }
  }

  cs.yaw = static_cast<uint8_t>(std::clamp(x, 0.0, 255.0));
  cs.pitch = static_cast<uint8_t>(std::clamp(y, 0.0, 255.0));

  if (!key_down(vk::escape)) g_map.esc_latch = false;
  else if (!g_overlay.open && !g_map.esc_latch) g_options.quit = true;
}

void plat_poll_input(control_state& out) { poll_input_at(out, plat_clock_ms()); }

// Game controllers over SDL's joystick API.
#include "platform/joystick.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/log.h"

namespace {

bool same_guid(const SDL_JoystickGUID& a, const SDL_JoystickGUID& b) {
  return std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

// SDL axes run -32768..32767; the stick range is -128..127.
int stick_value(Sint16 raw) { return clamp_axis(raw >> 8); }

// Registration of one attached device at SDL index.
bool register_device(joystick_module& joy, int index) {
  if (joy.registered >= max_joysticks) return false;  // stops the enumeration
  const char* sdl_name = SDL_JoystickNameForIndex(index);
  const char* name = sdl_name ? sdl_name : "";
  SDL_Joystick* handle = SDL_JoystickOpen(index);
  if (!handle) {
    plat_log(LOG_ERROR, __FILE__, __LINE__, "enum_cb", "joystick: CreateDevice failed for %s (0x%08lX)", name,
             0xFFFFFFFFul);
    return true;
  }
  joystick_device& d = joy.devices[joy.registered];
  d = joystick_device{};
  d.handle = handle;
  d.instance = SDL_JoystickInstanceID(handle);
  d.guid = SDL_JoystickGetGUID(handle);
  format_guid(d.guid.data, d.guid_text);
  std::snprintf(d.name, sizeof d.name, "%s", name);
  d.connected = true;
  d.buttons = std::min(SDL_JoystickNumButtons(handle), max_joystick_buttons);
  if (d.buttons < 0) d.buttons = 0;
  const int axes = SDL_JoystickNumAxes(handle);
  d.has_stick = axes >= 2;
  d.has_hat = SDL_JoystickNumHats(handle) > 0;
  d.extra_axes = std::clamp(axes - 2, 0, 6);
  joy.info[joy.registered] = joystick_info{};
  ++joy.registered;
  plat_log(LOG_INFO, __FILE__, __LINE__, "enum_cb", "joystick %d registered: %s [%s] (%d buttons, %d extra axes%s%s)",
           joy.registered, d.name, d.guid_text, d.buttons, d.extra_axes, d.has_hat ? ", hat" : "",
           d.has_stick ? ", X/Y stick" : ", no X/Y stick: ignored");
  return true;
}

}  // namespace

int install_joystick(joystick_module& joy, native_window window) {
  if (joy.installed) return 0;
  joy.deadzone = read_joystick_deadzone();
  if (!window) {
    LOG_ERROR_F("install_joystick called before the window exists");
    return -1;
  }
  // Devices are read in the background too: a joystick keeps steering without the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    LOG_ERROR_F("SDL_InitSubSystem(joystick) failed (%s); no joystick support", SDL_GetError());
    return -1;
  }
  joy.subsystem = true;
  forget_joysticks(joy);
  rescan(joy);
  joy.installed = true;
  LOG_INFO_F("joystick: SDL joystick API installed, %d device(s)", joy.registered);
  return 0;
}

void rescan(joystick_module& joy) {
  if (!joy.subsystem) return;
  SDL_JoystickUpdate();
  const int attached = SDL_NumJoysticks();
  if (attached < 0) {
    LOG_ERROR_F("joystick: EnumDevices failed (0x%08lX)", 0xFFFFFFFFul);
    return;
  }
  for (int index = 0; index < attached; ++index) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    bool known = false;
    for (int i = 0; i < joy.registered; ++i)
      if (joy.devices[i].handle && joy.devices[i].instance == id) known = true;
    if (known) continue;
    // A registered device that was unplugged comes back under its own record.
    const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
    bool reacquired = false;
    for (int i = 0; i < joy.registered && !reacquired; ++i) {
      joystick_device& d = joy.devices[i];
      if (d.handle || !same_guid(d.guid, guid)) continue;
      d.handle = SDL_JoystickOpen(index);
      if (d.handle) {
        d.instance = SDL_JoystickInstanceID(d.handle);
        d.connected = true;
        reacquired = true;
      }
    }
    if (reacquired) continue;
    if (!register_device(joy, index)) break;
  }
}

int joystick_poll(joystick_module& joy) {
  if (!joy.installed) return -1;
  if (joy.rescan_requested) {
    joy.rescan_requested = false;
    rescan(joy);
  }
  SDL_JoystickUpdate();
  for (int i = 0; i < joy.registered; ++i) {
    joystick_device& d = joy.devices[i];
    joystick_info& info = joy.info[i];
    if (d.handle && !SDL_JoystickGetAttached(d.handle)) {
      SDL_JoystickClose(d.handle);
      d.handle = nullptr;
    }
    if (!d.handle) {
      d.connected = false;
      info = joystick_info{};
      continue;
    }
    d.connected = true;
    int x = d.has_stick ? stick_value(SDL_JoystickGetAxis(d.handle, 0)) : 0;
    int y = d.has_stick ? stick_value(SDL_JoystickGetAxis(d.handle, 1)) : 0;
    apply_deadzone(x, y, joy.deadzone);
    info.x = x;
    info.y = y;
    info.axes = d.has_stick ? std::min(2 + d.extra_axes, joystick_axis_count) : 0;
    info.axis[0] = x;
    info.axis[1] = y;
    for (int a = 2; a < joystick_axis_count; ++a)
      info.axis[a] = a < info.axes ? stick_value(SDL_JoystickGetAxis(d.handle, a)) : 0;
    const Uint8 hat = d.has_hat ? SDL_JoystickGetHat(d.handle, 0) : SDL_HAT_CENTERED;
    info.hat_x = (hat & SDL_HAT_RIGHT ? 1 : 0) - (hat & SDL_HAT_LEFT ? 1 : 0);
    info.hat_y = (hat & SDL_HAT_DOWN ? 1 : 0) - (hat & SDL_HAT_UP ? 1 : 0);
    for (int b = 0; b < max_joystick_buttons; ++b)
      info.button[b] = b < d.buttons && SDL_JoystickGetButton(d.handle, b) ? 1 : 0;
  }
  joy.polled = joy.registered;
  return 0;
}

void joystick_shutdown(joystick_module& joy) {
  for (int i = 0; i < joy.registered; ++i)
    if (joy.devices[i].handle) SDL_JoystickClose(joy.devices[i].handle);
  forget_joysticks(joy);
  if (joy.subsystem) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  joy.subsystem = false;
  joy.installed = false;
}

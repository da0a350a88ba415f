// Game controllers: what every platform's joystick module shares (the dead zone, the GUID text
// and the accessors of the registered devices).
#include "platform/joystick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/ini.h"

namespace {

// Fallbacks for the two accessors below that return references. An out-of-range index gets one of
// these shared objects, so the reference stays valid after the call, and const keeps one caller
// from changing what the next one sees.
const joystick_info no_info{};
const joystick_device no_device{};

bool valid(const joystick_module& joy, int i) { return i >= 0 && i < joy.registered; }

}  // namespace

int clamp_axis(int v) { return std::clamp(v, -128, 127); }

int read_joystick_deadzone() {
  // The ceiling of 126 keeps 127 - dz in apply_deadzone at 1 or more, so its division is defined.
  const int deadzone = std::clamp(read_config_int("joystick", "deadzone", 19), 0, 126);
  // Writes the clamped value back, so the file shows what is in force: an entry of 200 becomes
  // 126.
  write_config_int("joystick", "deadzone", deadzone);
  return deadzone;
}

void forget_joysticks(joystick_module& joy) {
  for (joystick_device& d : joy.devices) d = joystick_device{};
  for (joystick_info& i : joy.info) i = joystick_info{};
  joy.registered = 0;
  joy.polled = 0;
  joy.rescan_requested = false;
}

void format_guid(const uint8_t b[16], char out[40]) {
  // The first three fields are read low byte first and the last eight bytes in order: 01 02 03 04
  // at the start prints as 04030201. Each byte is widened before its shift, because b[3] << 24
  // could overflow int. The text takes 38 characters and a terminator, which fits out.
  const unsigned long data1 = static_cast<unsigned long>(b[0]) | static_cast<unsigned long>(b[1]) << 8 |
                              static_cast<unsigned long>(b[2]) << 16 | static_cast<unsigned long>(b[3]) << 24;
  const unsigned data2 = b[4] | b[5] << 8;
  const unsigned data3 = b[6] | b[7] << 8;
  std::snprintf(out, 40, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3, b[8], b[9], b[10],
                b[11], b[12], b[13], b[14], b[15]);
}

void apply_deadzone(int& x, int& y, int dz) {
  x = clamp_axis(x);
  y = clamp_axis(y);
  if (dz <= 0) return;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const float m = std::sqrt(fx * fx + fy * fy);
  if (m <= static_cast<float>(dz)) {
    x = y = 0;
    return;
  }
  // Rescales the distance beyond the dead zone to the full range while keeping the direction. With
  // dz 19, (73, 0) has m = 73 and s = 54 / 108 = 0.5, so x becomes 63.5, rounded to 64. The cap at
  // 1 holds corners such as (127, 127), where m is about 180, to the circle of radius 127. A
  // centred stick has already returned above, so m is not zero here.
  const float s = std::min(1.0f, (m - static_cast<float>(dz)) / static_cast<float>(127 - dz));
  x = clamp_axis(static_cast<int>(std::lround(fx / m * s * 127.0f)));
  y = clamp_axis(static_cast<int>(std::lround(fy / m * s * 127.0f)));
}

void joystick_request_rescan(joystick_module& joy) { joy.rescan_requested = true; }

const char* joystick_name(const joystick_module& joy, int i) { return valid(joy, i) ? joy.devices[i].name : ""; }
int joystick_connected(const joystick_module& joy, int i) { return valid(joy, i) && joy.devices[i].connected ? 1 : 0; }
int joystick_has_stick(const joystick_module& joy, int i) { return valid(joy, i) && joy.devices[i].has_stick ? 1 : 0; }
int joystick_button_count(const joystick_module& joy, int i) { return valid(joy, i) ? joy.devices[i].buttons : 0; }
const joystick_info& joystick_state(const joystick_module& joy, int i) {
  // Bounded by polled, not registered, so a device can have a name and still give the empty state.
  return i >= 0 && i < joy.polled ? joy.info[i] : no_info;
}
const joystick_device& joystick_record(const joystick_module& joy, int i) {
  return valid(joy, i) ? joy.devices[i] : no_device;
}

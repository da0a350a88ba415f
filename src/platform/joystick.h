// Game controllers (SDL's joystick API on Linux, DirectInput 8 on Windows): up to eight devices registered once and
// kept, the X/Y stick scaled to -128..127 with a radial dead zone, buttons in a stable order, and a rescan on
// device-added / device-removed events.
#pragma once

#include <cstdint>

#include "platform/native_window.h"

#ifdef _WIN32
struct IDirectInput8A;
struct IDirectInputDevice8A;
#else
#include <SDL_joystick.h>
#endif

constexpr int max_joysticks = 8;
constexpr int max_joystick_buttons = 32;
// Axes read for bindings: X and Y (after the dead zone), then the extra axes.
constexpr int joystick_axis_count = 8;

struct joystick_device {
#ifdef _WIN32
  IDirectInputDevice8A* device = nullptr;
  uint8_t guid[16] = {};               // the instance GUID
  uint32_t extra_axis_offset[6] = {};  // offsets of the extra axes in the extended joystick state
#else
  SDL_Joystick* handle = nullptr;  // null while unplugged
  SDL_JoystickID instance = -1;
  SDL_JoystickGUID guid{};
#endif
  char guid_text[40] = {};  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  char name[64] = {};
  bool connected = false;  // delivered its state at the last poll
  int buttons = 0;         // at most 32
  bool has_stick = false;  // X and Y axes
  bool has_hat = false;
  int extra_axes = 0;  // Z, Rx, Ry, Rz, S0, S1 in that order, at most six
};

struct joystick_info {
  int x = 0, y = 0;  // -128..127 after the dead zone
  uint8_t button[max_joystick_buttons] = {};
  int axis[joystick_axis_count] = {};  // -128..127: x, y, then the extra axes (0 when absent)
  int axes = 0;                        // axes present among them
  int hat_x = 0, hat_y = 0;            // the first hat (D-pad): -1, 0 or +1 each, y down
};

// The registered devices and what the last poll read from them.
struct joystick_module {
  bool installed = false;
#ifdef _WIN32
  IDirectInput8A* dinput = nullptr;
#else
  bool subsystem = false;  // SDL's joystick subsystem was started here
#endif
  int registered = 0;
  int polled = 0;  // devices whose joystick_info is valid
  bool rescan_requested = false;
  int deadzone = 19;
  joystick_device devices[max_joysticks];
  joystick_info info[max_joysticks];
};

// Reads [joystick] deadzone, needs the window, initialises SDL's joysticks and registers what is
// attached. 0 on success, -1 on failure; 0 at once when installed already.
int install_joystick(joystick_module& joy, native_window window);
void rescan(joystick_module& joy);
// Reads every registered device; -1 when not installed.
int joystick_poll(joystick_module& joy);
void joystick_request_rescan(joystick_module& joy);
void joystick_shutdown(joystick_module& joy);

const char* joystick_name(const joystick_module& joy, int i);  // "" outside the registered devices
int joystick_connected(const joystick_module& joy, int i);
int joystick_has_stick(const joystick_module& joy, int i);
int joystick_button_count(const joystick_module& joy, int i);
const joystick_info& joystick_state(const joystick_module& joy, int i);  // centred outside the polled ones
const joystick_device& joystick_record(const joystick_module& joy, int i);

// The radial dead zone: inside dz the stick is centred, outside it is stretched back to full scale.
void apply_deadzone(int& x, int& y, int dz);
// "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}" of 16 GUID bytes (little-endian fields).
void format_guid(const uint8_t bytes[16], char out[40]);
// A stick value clamped to -128..127.
int clamp_axis(int v);
// The [joystick] deadzone setting (default 19), clamped to 0..126 and written back.
int read_joystick_deadzone();
// Forgets the registered devices, what was polled and a pending rescan (install and shutdown).
void forget_joysticks(joystick_module& joy);

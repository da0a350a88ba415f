// Game controllers over DirectInput 8: attached game controllers registered once (up to eight),
// read in the background without exclusive access, re-acquired when they answer again.
#include "platform/win32/joystick.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "platform/joystick.h"

namespace {

// Finds game controllers through DirectInput, keeps a device object for each and turns its
// readings into joystick_info. install_joystick creates the interface and calls rescan, whose
// enum_cb appends controllers not yet known. joystick_poll serves a pending rescan and then reads
// each registered device, and joystick_shutdown releases everything. Polling and rescanning never
// remove a device: a lost one is marked unconnected and keeps its index, so devices[i] and info[i]
// stay paired.
HRESULT system_create(IDirectInput8A** dinput) {
  return DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                            reinterpret_cast<void**>(dinput), nullptr);
}

// How DirectInput is created for the process (tests install a stand-in).
directinput_create g_create = nullptr;
// Set by install_joystick before its first rescan, because enum_cb has no other way to get the
// window.
HWND g_window = nullptr;  // the shell's window, for the cooperative level

unsigned long code(HRESULT hr) { return static_cast<unsigned long>(hr); }

// What a device's axis objects show.
struct axes_found {
  bool x = false, y = false, z = false, rx = false, ry = false, rz = false;
  int sliders = 0;
};

// Called once for each axis object. Sliders share one type GUID, so they are counted while the
// other axes are only flagged.
BOOL CALLBACK axis_cb(const DIDEVICEOBJECTINSTANCEA* object, void* ref) {
  auto& a = *static_cast<axes_found*>(ref);
  const GUID& t = object->guidType;
  if (t == GUID_XAxis) a.x = true;
  else if (t == GUID_YAxis) a.y = true;
  else if (t == GUID_ZAxis) a.z = true;
  else if (t == GUID_RxAxis) a.rx = true;
  else if (t == GUID_RyAxis) a.ry = true;
  else if (t == GUID_RzAxis) a.rz = true;
  else if (t == GUID_Slider) ++a.sliders;
  return DIENUM_CONTINUE;
}

// The offset refers to the data format, so SetDataFormat has to come first. A failure is only
// logged, and joystick_poll limits the values it reads in any case.
void set_axis_range(IDirectInputDevice8A* device, DWORD offset, LONG min, LONG max) {
  DIPROPRANGE range{};
  range.diph.dwSize = sizeof range;
  range.diph.dwHeaderSize = sizeof range.diph;
  range.diph.dwObj = offset;
  range.diph.dwHow = DIPH_BYOFFSET;
  range.lMin = min;
  range.lMax = max;
  const HRESULT hr = device->SetProperty(DIPROP_RANGE, &range.diph);
  if (FAILED(hr))
    LOG_ERROR_F("joystick: SetProperty(DIPROP_RANGE, ofs %lu) failed (0x%08lX)", static_cast<unsigned long>(offset),
                code(hr));
}

void enum_log_error(const char* format, const char* name, HRESULT hr) {
  plat_log(LOG_ERROR, __FILE__, __LINE__, "enum_cb", format, name, code(hr));
}

// Registration of one enumerated game controller.
BOOL CALLBACK enum_cb(const DIDEVICEINSTANCEA* instance, void* ref) {
  auto& joy = *static_cast<joystick_module*>(ref);
  // Checked before anything is created, so the write to joy.devices below stays within the array.
  if (joy.registered >= max_joysticks) return DIENUM_STOP;
  // Each rescan lists the known controllers again; comparing the 16-byte instance GUID keeps them
  // from being registered twice.
  for (int i = 0; i < joy.registered; ++i)
    if (std::memcmp(joy.devices[i].guid, &instance->guidInstance, 16) == 0) return DIENUM_CONTINUE;
  char name[64];
  std::snprintf(name, sizeof name, "%s", instance->tszInstanceName);

  IDirectInputDevice8A* device = nullptr;
  HRESULT hr = joy.dinput->CreateDevice(instance->guidInstance, &device, nullptr);
  if (FAILED(hr) || !device) {
    // A call that succeeds yet gives no device is logged as E_POINTER, since its own code would
    // read as success.
    enum_log_error("joystick: CreateDevice failed for %s (0x%08lX)", name, FAILED(hr) ? hr : E_POINTER);
    return DIENUM_CONTINUE;
  }
  // The format fixes the layout that read_state later receives as DIJOYSTATE2. Background access
  // lets readings go on while the window is not in front.
  if (FAILED(device->SetDataFormat(&c_dfDIJoystick2)) ||
      FAILED(device->SetCooperativeLevel(g_window, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE))) {
    plat_log(LOG_ERROR, __FILE__, __LINE__, "enum_cb", "joystick: SetDataFormat/SetCooperativeLevel failed for %s",
             name);
    // The device is not in joy.devices yet, so joystick_shutdown would never release it; each
    // failure path from here on has to do so.
    device->Release();
    return DIENUM_CONTINUE;
  }
  DIDEVCAPS caps{};
  // DirectInput requires the caller to fill in the structure's size before the call.
  caps.dwSize = sizeof caps;
  if (FAILED(device->GetCapabilities(&caps))) {
    plat_log(LOG_ERROR, __FILE__, __LINE__, "enum_cb", "joystick: GetCapabilities failed for %s", name);
    device->Release();
    return DIENUM_CONTINUE;
  }
  axes_found axes;
  device->EnumObjects(axis_cb, &axes, DIDFT_AXIS);

  joystick_device& d = joy.devices[joy.registered];
  d = joystick_device{};
  d.device = device;
  std::memcpy(d.guid, &instance->guidInstance, 16);
  format_guid(d.guid, d.guid_text);
  std::snprintf(d.name, sizeof d.name, "%s", name);
  d.buttons = static_cast<int>(std::min<DWORD>(caps.dwButtons, max_joystick_buttons));
  d.has_hat = caps.dwPOVs > 0;
  // A controller lacking X or Y stays registered, but joystick_poll reports 0 axes for it.
  d.has_stick = axes.x && axes.y;
  d.connected = true;
  // The extra axes in their fixed order, with their places in the extended joystick state.
  const bool present[6] = {axes.z, axes.rx, axes.ry, axes.rz, axes.sliders > 0, axes.sliders > 1};
  const DWORD offsets[6] = {DIJOFS_Z, DIJOFS_RX, DIJOFS_RY, DIJOFS_RZ, DIJOFS_SLIDER(0), DIJOFS_SLIDER(1)};
  // Packs the axes that are present without gaps: Z, Rz and one slider give three offsets in that
  // order and extra_axes = 3.
  for (int k = 0; k < 6; ++k)
    if (present[k]) d.extra_axis_offset[d.extra_axes++] = offsets[k];

  // Ranges are set before Acquire because DirectInput refuses this change on an acquired device.
  // The stick is centred on 0, while the extra axes run from 0 to 255.
  set_axis_range(device, DIJOFS_X, -128, 127);
  set_axis_range(device, DIJOFS_Y, -128, 127);
  for (int k = 0; k < d.extra_axes; ++k) set_axis_range(device, d.extra_axis_offset[k], 0, 255);
  device->Acquire();  // a device that refuses now is acquired again by the next rescan
  joy.info[joy.registered] = joystick_info{};
  // Raised only once the entry is filled in, so a controller that failed above leaves no hole in
  // the list.
  ++joy.registered;
  plat_log(LOG_INFO, __FILE__, __LINE__, "enum_cb", "joystick %d registered: %s [%s] (%d buttons, %d extra axes%s%s)",
           joy.registered, d.name, d.guid_text, d.buttons, d.extra_axes, d.has_hat ? ", hat" : "",
           d.has_stick ? ", X/Y stick" : ", no X/Y stick: ignored");
  return DIENUM_CONTINUE;
}

// A lost or unacquired device is acquired and polled once more, then given up for this pass. Poll
// also succeeds on devices that do not need polling, so those go straight on to GetDeviceState.
bool read_state(IDirectInputDevice8A* device, DIJOYSTATE2& state) {
  HRESULT hr = device->Poll();
  if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
    device->Acquire();
    hr = device->Poll();
  }
  return SUCCEEDED(hr) && SUCCEEDED(device->GetDeviceState(sizeof state, &state));
}

}  // namespace

// Takes effect at the next install_joystick, so it has to be called before it; null brings back
// system_create.
void joystick_use_directinput(directinput_create create) { g_create = create; }

int install_joystick(joystick_module& joy, native_window window) {
  if (joy.installed) return 0;
  joy.deadzone = read_joystick_deadzone();
  if (!window) {
    LOG_ERROR_F("install_joystick called before the window exists");
    return -1;
  }
  g_window = window;
  const HRESULT hr = (g_create ? g_create : system_create)(&joy.dinput);
  if (FAILED(hr) || !joy.dinput) {
    LOG_ERROR_F("DirectInput8Create failed (0x%08lX); no joystick support", code(FAILED(hr) ? hr : E_POINTER));
    // Leaves no stray pointer behind, so rescan and joystick_shutdown skip the interface.
    joy.dinput = nullptr;
    return -1;
  }
  forget_joysticks(joy);
  rescan(joy);
  joy.installed = true;
  LOG_INFO_F("joystick: DirectInput installed, %d device(s)", joy.registered);
  return 0;
}

void rescan(joystick_module& joy) {
  if (!joy.dinput) return;
  const HRESULT hr = joy.dinput->EnumDevices(DI8DEVCLASS_GAMECTRL, enum_cb, &joy, DIEDFL_ATTACHEDONLY);
  if (FAILED(hr)) LOG_ERROR_F("joystick: EnumDevices failed (0x%08lX)", code(hr));
  // enum_cb passes over controllers it already knows, so one that has been plugged in again is
  // picked up here by acquiring its old device object.
  for (int i = 0; i < joy.registered; ++i) {
    joystick_device& d = joy.devices[i];
    if (!d.connected && SUCCEEDED(d.device->Acquire())) d.connected = true;
  }
}

int joystick_poll(joystick_module& joy) {
  if (!joy.installed) return -1;
  if (joy.rescan_requested) {
    joy.rescan_requested = false;
    rescan(joy);
  }
  for (int i = 0; i < joy.registered; ++i) {
    joystick_device& d = joy.devices[i];
    joystick_info& info = joy.info[i];
    DIJOYSTATE2 state{};
    // Resetting the info keeps the last stick position or button of a lost controller from staying
    // in force. The device is tried again at the next poll.
    if (!read_state(d.device, state)) {
      d.connected = false;
      info = joystick_info{};
      continue;
    }
    d.connected = true;
    // Keeps the value in range even where setting the range property failed.
    int x = static_cast<int>(std::clamp<LONG>(state.lX, -128, 127));
    int y = static_cast<int>(std::clamp<LONG>(state.lY, -128, 127));
    // Runs before the values are copied, so info.x, info.y and the first two axes agree. The extra
    // axes get no dead zone.
    apply_deadzone(x, y, joy.deadzone);
    info.x = x;
    info.y = y;
    // The extra axes run 0..255 (their range property); bindings read them centred.
    info.axes = d.has_stick ? std::min(2 + d.extra_axes, joystick_axis_count) : 0;
    info.axis[0] = x;
    info.axis[1] = y;
    for (int a = 2; a < joystick_axis_count; ++a) {
      // An absent axis keeps 128 and so reads 0 after centring. For one that is present, raw 0
      // gives -128 and raw 255 gives 127.
      LONG v = 128;
      // Axes 0 and 1 are X and Y, so axis a takes its byte offset from entry a - 2.
      if (a < info.axes) std::memcpy(&v, reinterpret_cast<const uint8_t*>(&state) + d.extra_axis_offset[a - 2], sizeof v);
      info.axis[a] = clamp_axis(static_cast<int>(v) - 128);
    }
    // The first point-of-view control in hundredths of a degree clockwise from up; centred when
    // its low word is 0xFFFF. The eight directions count, each half way between two as both.
    const DWORD pov = state.rgdwPOV[0];
    info.hat_x = info.hat_y = 0;
    if (d.has_hat && LOWORD(pov) != 0xFFFF) {
      // Adding half a step of 2250 rounds to the nearest eighth: 2250 gives 4500 / 4500 = 1, up
      // and right. 35000 gives 37250 / 4500 = 8, which the last remainder turns back into 0, up.
      const int octant = static_cast<int>(((pov % 36000) + 2250) / 4500) % 8;  // 0 up, 2 right, 4 down, 6 left
      // Up is -1 in y, so the tables start at (0, -1) and go round clockwise.
      const int xs[8] = {0, 1, 1, 1, 0, -1, -1, -1}, ys[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
      info.hat_x = xs[octant];
      info.hat_y = ys[octant];
    }
    // The loop covers the whole array, so buttons the device does not have are written as 0. The
    // high bit marks a button as held.
    for (int b = 0; b < max_joystick_buttons; ++b)
      info.button[b] = b < d.buttons && (state.rgbButtons[b] & 0x80) ? 1 : 0;
  }
  joy.polled = joy.registered;
  return 0;
}

void joystick_shutdown(joystick_module& joy) {
  // Devices are unacquired and released before the interface that created them. The fields are
  // then cleared so that install_joystick can run again.
  for (int i = 0; i < joy.registered; ++i) {
    if (!joy.devices[i].device) continue;
    joy.devices[i].device->Unacquire();
    joy.devices[i].device->Release();
  }
  forget_joysticks(joy);
  if (joy.dinput) joy.dinput->Release();
  joy.dinput = nullptr;
  joy.installed = false;
}

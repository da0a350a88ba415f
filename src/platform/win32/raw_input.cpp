// Keyboard and mouse state from Raw Input: the window gets WM_INPUT records for every keyboard
// and mouse, so left and right modifiers and the dedicated cursor keys can be told apart and the
// mouse motion is unaccelerated.
#include <windows.h>

#include <cstring>

#include "base/log.h"
#include "platform/raw_input.h"

namespace {

// The keypad's keys read with Num Lock off arrive under the cursor block's codes without the E0
// flag; they count as keypad digits, so only the dedicated keys steer.
int keypad_digit(int vkey) {
  switch (vkey) {
    case VK_CLEAR: return VK_NUMPAD5;
    case VK_PRIOR: return VK_NUMPAD9;
    case VK_NEXT: return VK_NUMPAD3;
    case VK_END: return VK_NUMPAD1;
    case VK_HOME: return VK_NUMPAD7;
    case VK_LEFT: return VK_NUMPAD4;
    case VK_UP: return VK_NUMPAD8;
    case VK_RIGHT: return VK_NUMPAD6;
    case VK_DOWN: return VK_NUMPAD2;
    case VK_INSERT: return VK_NUMPAD0;
    case VK_DELETE: return VK_DECIMAL;
    default: return vkey;
  }
}

void keyboard_record(raw_input_state& raw, const RAWKEYBOARD& k) {
  const int code = vk_from_raw_key(k.VKey, k.MakeCode, (k.Flags & RI_KEY_E0) != 0);
  if (code == 0) return;
  raw.key_state[code] = (k.Flags & RI_KEY_BREAK) ? 0 : 0x80;
}

void mouse_record(raw_input_state& raw, const RAWMOUSE& m) {
  const USHORT b = m.usButtonFlags;
  if (b & RI_MOUSE_LEFT_BUTTON_DOWN) set_button(raw, mouse_left, true);
  if (b & RI_MOUSE_LEFT_BUTTON_UP) set_button(raw, mouse_left, false);
  if (b & RI_MOUSE_RIGHT_BUTTON_DOWN) set_button(raw, mouse_right, true);
  if (b & RI_MOUSE_RIGHT_BUTTON_UP) set_button(raw, mouse_right, false);
  if (b & RI_MOUSE_MIDDLE_BUTTON_DOWN) set_button(raw, mouse_middle, true);
  if (b & RI_MOUSE_MIDDLE_BUTTON_UP) set_button(raw, mouse_middle, false);
  if (m.usFlags & MOUSE_MOVE_ABSOLUTE) {
    // The first absolute report only gives the place to measure from.
    if (raw.abs_known) {
      raw.dx += m.lLastX - raw.abs_x;
      raw.dy += m.lLastY - raw.abs_y;
    }
    raw.abs_x = m.lLastX;
    raw.abs_y = m.lLastY;
    raw.abs_known = true;
  } else {
    raw.dx += m.lLastX;
    raw.dy += m.lLastY;
  }
}

}  // namespace

int vk_from_raw_key(int vkey, int scan_code, bool e0) {
  if (vkey <= 0 || vkey >= 255) return 0;
  if (vkey == VK_SHIFT) {
    const UINT side = MapVirtualKeyA(static_cast<UINT>(scan_code), MAPVK_VSC_TO_VK_EX);
    return side != 0 ? static_cast<int>(side & 0xFF) : VK_SHIFT;
  }
  switch (vkey) {
    case VK_RETURN: return e0 ? vk::keypad_enter : VK_RETURN;
    case VK_CONTROL: return e0 ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return e0 ? VK_RMENU : VK_LMENU;
    default: return e0 ? vkey : keypad_digit(vkey);
  }
}

int RawInput_Initialize(raw_input_state& raw, native_window window) {
  raw = raw_input_state{};
  if (!window) return 1;
  ShowCursor(TRUE);
  // No flags: the ordinary key messages keep coming for the window's function keys.
  RAWINPUTDEVICE devices[2] = {{1, 2, 0, window}, {1, 6, 0, window}};
  if (!RegisterRawInputDevices(devices, 2, sizeof devices[0])) {
    LOG_ERROR_F("RegisterRawInputDevices: error %lu", GetLastError());
    return static_cast<int>(E_FAIL);
  }
  return 0;
}

void RawInput_HandleRecord(raw_input_state& raw, const RAWINPUT& record) {
  if (record.header.dwType == RIM_TYPEKEYBOARD) keyboard_record(raw, record.data.keyboard);
  else if (record.header.dwType == RIM_TYPEMOUSE) mouse_record(raw, record.data.mouse);
}

void RawInput_HandleMessage(raw_input_state& raw, uintptr_t wparam, intptr_t lparam) {
  if (GET_RAWINPUT_CODE_WPARAM(wparam) == RIM_INPUTSINK) return;
  RAWINPUT record;
  UINT size = sizeof record;
  const UINT got =
      GetRawInputData(reinterpret_cast<HRAWINPUT>(lparam), RID_INPUT, &record, &size, sizeof(RAWINPUTHEADER));
  if (got == static_cast<UINT>(-1) || got < sizeof(RAWINPUTHEADER)) return;
  RawInput_HandleRecord(raw, record);
}

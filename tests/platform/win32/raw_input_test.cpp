// Raw Input on Windows: the key code remapping and raw records of keyboard and mouse.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/raw_input.h"

namespace {

// Two layers are tested: the function that turns a virtual key, scan code and E0 flag into one
// distinct code, and the record handler that applies it to the held keys and also gathers mouse
// buttons and motion. The records are built by hand, so no device or window is needed. Key and
// button state persists from record to record, whereas motion adds up until it is taken and then
// starts again from zero.
TEST(RawKeyRemap, ModifiersSidesAndTheKeypadKeptApart) {
  // Shift sides differ by scan code (0x2A left, 0x36 right), Control and Alt sides by the E0 flag.
  // For the navigation keys E0 marks the separate block; without it the press came from the keypad
  // with Num Lock off and gets the numpad code, so 0x47 gives VK_NUMPAD7 or, with E0, VK_HOME.
  const struct {
    int vkey, scan;
    bool e0;
    int expected;
  } cases[] = {
      {VK_SHIFT, 0x2A, false, VK_LSHIFT},
      {VK_SHIFT, 0x36, false, VK_RSHIFT},
      {VK_CONTROL, 0x1D, false, VK_LCONTROL},
      {VK_CONTROL, 0x1D, true, VK_RCONTROL},
      {VK_MENU, 0x38, false, VK_LMENU},
      {VK_MENU, 0x38, true, VK_RMENU},
      {VK_RETURN, 0x1C, false, VK_RETURN},
      {VK_RETURN, 0x1C, true, 108},  // keypad Enter
      {VK_CLEAR, 0x4C, false, VK_NUMPAD5},
      {VK_CLEAR, 0x4C, true, VK_CLEAR},
      {VK_PRIOR, 0x49, false, VK_NUMPAD9},
      {VK_PRIOR, 0x49, true, VK_PRIOR},
      {VK_NEXT, 0x51, false, VK_NUMPAD3},
      {VK_NEXT, 0x51, true, VK_NEXT},
      {VK_END, 0x4F, false, VK_NUMPAD1},
      {VK_END, 0x4F, true, VK_END},
      {VK_HOME, 0x47, false, VK_NUMPAD7},
      {VK_HOME, 0x47, true, VK_HOME},
      {VK_LEFT, 0x4B, false, VK_NUMPAD4},
      {VK_LEFT, 0x4B, true, VK_LEFT},
      {VK_UP, 0x48, false, VK_NUMPAD8},
      {VK_UP, 0x48, true, VK_UP},
      {VK_RIGHT, 0x4D, false, VK_NUMPAD6},
      {VK_RIGHT, 0x4D, true, VK_RIGHT},
      {VK_DOWN, 0x50, false, VK_NUMPAD2},
      {VK_DOWN, 0x50, true, VK_DOWN},
      {VK_INSERT, 0x52, false, VK_NUMPAD0},
      {VK_INSERT, 0x52, true, VK_INSERT},
      {VK_DELETE, 0x53, false, VK_DECIMAL},
      {VK_DELETE, 0x53, true, VK_DELETE},
      {VK_NUMPAD5, 0x4C, false, VK_NUMPAD5},  // Num Lock on: the keypad's own code
      {'A', 0x1E, false, 'A'},
      {'5', 0x06, false, '5'},
      {VK_F1, 0x3B, false, VK_F1},
      {VK_ESCAPE, 0x01, false, VK_ESCAPE},
      {255, 0x2A, false, 0},  // a fake key of a key sequence
  };
  for (const auto& c : cases) {
    // Names the failing row, as the loop would otherwise report the same source line for each.
    SCOPED_TRACE(testing::Message() << "vkey " << c.vkey << " scan " << c.scan << (c.e0 ? " E0" : ""));
    EXPECT_EQ(vk_from_raw_key(c.vkey, c.scan, c.e0), c.expected);
  }
}

// Builds the record that Windows would deliver for one key event; fields not set here stay zero.
RAWINPUT key_record(USHORT vkey, USHORT scan, USHORT flags) {
  RAWINPUT r{};
  r.header.dwType = RIM_TYPEKEYBOARD;
  r.data.keyboard.VKey = vkey;
  r.data.keyboard.MakeCode = scan;
  r.data.keyboard.Flags = flags;
  return r;
}

// Buttons and motion share one record, so a click without movement passes 0, 0.
RAWINPUT mouse_record(USHORT buttons, LONG x, LONG y, USHORT flags = MOUSE_MOVE_RELATIVE) {
  RAWINPUT r{};
  r.header.dwType = RIM_TYPEMOUSE;
  r.data.mouse.usFlags = flags;
  r.data.mouse.usButtonFlags = buttons;
  r.data.mouse.lLastX = x;
  r.data.mouse.lLastY = y;
  return r;
}

TEST(RawInputRecords, KeysGoDownAndUpUnderTheirRemappedCodes) {
  raw_input_state raw;
  // RI_KEY_MAKE is zero: a press is the absence of the break flag.
  RawInput_HandleRecord(raw, key_record(VK_CONTROL, 0x1D, RI_KEY_MAKE | RI_KEY_E0));
  RawInput_HandleRecord(raw, key_record(VK_LEFT, 0x4B, RI_KEY_MAKE));  // keypad 4 with Num Lock off
  EXPECT_TRUE(key_down(raw, VK_RCONTROL));
  EXPECT_FALSE(key_down(raw, VK_LCONTROL));
  // The general code is not set alongside the sided one, so callers have to ask for a side.
  EXPECT_FALSE(key_down(raw, VK_CONTROL));
  EXPECT_TRUE(key_down(raw, VK_NUMPAD4));
  EXPECT_FALSE(key_down(raw, VK_LEFT));
  RawInput_HandleRecord(raw, key_record(VK_CONTROL, 0x1D, RI_KEY_BREAK | RI_KEY_E0));
  EXPECT_FALSE(key_down(raw, VK_RCONTROL));
  // Releasing one key leaves the others held.
  EXPECT_TRUE(key_down(raw, VK_NUMPAD4));
  // The remapping gives 0 for this key, so nothing may be marked as down.
  RawInput_HandleRecord(raw, key_record(255, 0x2A, RI_KEY_MAKE));
  EXPECT_EQ(raw.key_state[255], 0);
  // Keypad 4 is still held here, without a release record of its own.
  RawInput_ReleaseKeys(raw);
  EXPECT_FALSE(key_down(raw, VK_NUMPAD4));
}

TEST(RawInputRecords, MouseButtonsAndMotion) {
  raw_input_state raw;
  RawInput_HandleRecord(raw, mouse_record(RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_MIDDLE_BUTTON_DOWN, 5, -3));
  EXPECT_EQ(raw.mouse_buttons, mouse_left | mouse_middle);
  // One record both presses and releases: right is added, left removed, and middle, which it does
  // not mention, stays.
  RawInput_HandleRecord(raw, mouse_record(RI_MOUSE_RIGHT_BUTTON_DOWN | RI_MOUSE_LEFT_BUTTON_UP, 7, 1));
  EXPECT_EQ(raw.mouse_buttons, mouse_right | mouse_middle);
  RawInput_HandleRecord(raw, mouse_record(RI_MOUSE_RIGHT_BUTTON_UP | RI_MOUSE_MIDDLE_BUTTON_UP, 0, 0));
  EXPECT_EQ(raw.mouse_buttons, 0);
  int dx = 0, dy = 0;
  // Motion of all three records is summed: 5 + 7 + 0 = 12 and -3 + 1 + 0 = -2.
  RawInput_TakeMouseDelta(raw, dx, dy);
  EXPECT_EQ(dx, 12);
  EXPECT_EQ(dy, -2);
  // Taking the motion cleared it, so the same movement is not used twice.
  RawInput_TakeMouseDelta(raw, dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);

  // An absolute device: its first report only gives the place to measure from.
  RawInput_HandleRecord(raw, mouse_record(0, 30000, 20000, MOUSE_MOVE_ABSOLUTE));
  RawInput_HandleRecord(raw, mouse_record(0, 30100, 19950, MOUSE_MOVE_ABSOLUTE));
  RawInput_HandleRecord(raw, mouse_record(0, 30050, 19950, MOUSE_MOVE_ABSOLUTE));
  // Steps between reports: 100 - 50 = 50 across and -50 + 0 = -50 down. The jump to 30000, 20000
  // must not appear.
  RawInput_TakeMouseDelta(raw, dx, dy);
  EXPECT_EQ(dx, 50);
  EXPECT_EQ(dy, -50);
}

}  // namespace

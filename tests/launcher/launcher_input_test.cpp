// The launcher's input bits from keys, mouse motion and joysticks, and the selection rules.
#include <gtest/gtest.h>

#include <string>

#include "launcher/menu/launcher_input.h"
#include "launcher/menu/selector_main.h"
#include "platform/vk_codes.h"

namespace {

// A key table indexed by virtual key code. A held key is 0x80, the high bit, and the rest stay
// zero; down returns the table itself so that presses can be chained.
struct keys {
  uint8_t state[256] = {};
  keys& down(int code) {
    state[code] = 0x80;
    return *this;
  }
};

// Starts from a new accumulator and a reading with no motion set and no sticks given, so the
// result depends on the keys and buttons alone and nothing carries over between rows.
launcher_bits_result bits_of(const keys& k, uint8_t buttons = 0, const char* ignore = "ROCCAT") {
  mouse_accumulator acc;
  launcher_reading in;
  in.key_state = k.state;
  in.mouse_buttons = buttons;
  return launcher_bits(acc, in, ignore);
}

// Each select source has its own identifier bit: 1 + 2 + 4 + 8 gives 15 when all four are held.
// Directions and escape set bits but leave the identifier at 0.
TEST(LauncherInput, KeysAndIdentifiers) {
  struct row {
    std::initializer_list<int> codes;
    uint8_t buttons;
    int bits, identifier;
  } rows[] = {
      {{vk::left}, 0, input_left, 0},
      {{vk::right}, 0, input_right, 0},
      {{vk::up}, 0, input_up, 0},
      {{vk::down}, 0, input_down, 0},
      {{vk::escape}, 0, input_quit, 0},
      {{vk::enter}, 0, input_select, 1},
      {{vk::space}, 0, input_select, 2},
      {{vk::lcontrol}, 0, input_select, 4},
      {{}, mouse_left, input_select, 8},
      {{vk::lcontrol, vk::space, vk::enter}, mouse_left, input_select, 15},
      {{vk::rcontrol, vk::rshift, vk::keypad_enter}, mouse_right, 0, 0},  // not select keys
      {{vk::up, vk::down, vk::left}, 0, input_up | input_down | input_left, 0},
  };
  for (const row& r : rows) {
    keys k;
    for (int c : r.codes) k.down(c);
    const launcher_bits_result got = bits_of(k, r.buttons);
    // The code list may be empty, as in the row with only a mouse button, so the message reads its
    // first element only after checking the size.
    EXPECT_EQ(got.bits, r.bits) << "first code " << (r.codes.size() ? *r.codes.begin() : 0);
    EXPECT_EQ(got.identifier, r.identifier) << "first code " << (r.codes.size() ? *r.codes.begin() : 0);
  }
}

// The calls share one accumulator, so their order matters: each expectation builds on the sum the
// previous call left.
TEST(LauncherInput, MouseAccumulatorsFireAndStartOver) {
  mouse_accumulator acc;
  launcher_reading in;
  auto motion = [&](int dx, int dy) {
    in.dx = dx;
    in.dy = dy;
    return launcher_bits(acc, in, "").bits;
  };
  EXPECT_EQ(motion(61, 0), input_right);
  EXPECT_EQ(acc.x, 0);
  EXPECT_EQ(motion(0, 0), 0);  // fired once only
  EXPECT_EQ(motion(59, 0), 0);
  EXPECT_EQ(acc.x, 59);
  EXPECT_EQ(motion(59, 0), input_right);  // 118 in all
  EXPECT_EQ(acc.x, 0);
  EXPECT_EQ(motion(60, 0), 0);  // exactly 60 is not past the step
  // The 60 left by the call before counts: 60 - 121 = -61, just past the step to the left. Firing
  // clears the sum to 0 and keeps no remainder.
  EXPECT_EQ(motion(-121, 0), input_left);
  EXPECT_EQ(acc.x, 0);
  EXPECT_EQ(motion(0, -61), input_up);
  EXPECT_EQ(motion(0, 30), 0);
  EXPECT_EQ(motion(0, 31), input_down);
  EXPECT_EQ(acc.y, 0);
  EXPECT_EQ(motion(-70, 70), input_left | input_down);
}

// An empty fragment between semicolons must match nothing, though an empty string is found in
// every name. An overlong fragment is passed over alone, so the "Pad" after it still applies.
TEST(LauncherInput, JoysticksStickButtonsAndIgnoreFragments) {
  const std::string long_fragment(64, 'Q');
  const std::string name_with_long = "Pad " + long_fragment;
  const std::string fragment63(63, 'Q');
  const std::string long_then_pad = long_fragment + ";Pad";
  // Rows keep bare pointers into the strings above, which therefore have to outlive the table.
  struct row {
    const char* name;
    const char* ignore;
    bool counted;
  } rows[] = {
      {"ROCCAT Kone Pad", "ROCCAT", false},
      {"Some Pad", "ROCCAT", true},
      {"roccat pad", "ROCCAT", true},  // case matters
      {"Keyboard Stick", "ROCCAT;;Keyboard", false},
      {"ROCCAT Kone Pad", "ROCCAT;;Keyboard", false},
      {"Some Pad", "ROCCAT;;Keyboard", true},
      {"Some Pad", ";;", true},
      {name_with_long.c_str(), long_fragment.c_str(), true},  // 64 characters: skipped
      {name_with_long.c_str(), long_then_pad.c_str(), false},
      {name_with_long.c_str(), fragment63.c_str(), false},
  };
  for (const row& r : rows) {
    stick_reading s;
    s.name = r.name;
    s.connected = true;
    s.has_stick = true;
    s.x = -65;
    s.button[2] = true;
    launcher_reading in;
    in.sticks = &s;
    in.stick_count = 1;
    mouse_accumulator acc;
    const launcher_bits_result got = launcher_bits(acc, in, r.ignore);
    EXPECT_EQ(got.bits, r.counted ? input_left | input_select : 0) << r.name << " / " << r.ignore;
    // 102 stands for button 2 on stick 0; an ignored device loses its button as well as its
    // direction.
    EXPECT_EQ(got.identifier, r.counted ? 102 : 0) << r.name << " / " << r.ignore;
  }
}

TEST(LauncherInput, StickThresholdsAndDevices) {
  stick_reading sticks[3];
  sticks[0] = {"A", true, true, -64, 64, {}};        // inside on both axes
  sticks[1] = {"B", false, true, 127, 127, {true}};  // unplugged
  sticks[2] = {"C", true, true, 65, -65, {false, false, false, true}};
  launcher_reading in;
  in.sticks = sticks;
  in.stick_count = 3;
  mouse_accumulator acc;
  launcher_bits_result got = launcher_bits(acc, in, "");
  // Negative y is up. The identifier is 100 + 10 * 2 + 3 = 123, for button 3 on stick 2.
  EXPECT_EQ(got.bits, input_right | input_up | input_select);
  EXPECT_EQ(got.identifier, 123);
  // Without a stick the device's held button stops counting too, hence identifier 0 below.
  sticks[2].has_stick = false;
  sticks[0].y = 65;
  got = launcher_bits(acc, in, "");
  EXPECT_EQ(got.bits, input_down);
  EXPECT_EQ(got.identifier, 0);
}

// The entries form a two by two grid, 0 and 1 above 2 and 3, without wrapping at the edges. Both
// axes can move in one step, and up wins over down: 2 with both pressed goes to 0.
TEST(MenuStep, SelectionRules) {
  struct row {
    int from, pressed, to;
  } rows[] = {
      {0, input_right, 1},
      {1, input_right, 1},
      {1, input_left, 0},
      {0, input_down, 2},
      {1, input_down, 3},
      {3, input_up, 1},
      {2, input_up, 0},
      {2, input_right, 3},
      {3, input_left, 2},
      {3, input_right, 3},
      {2, input_left, 2},
      {0, input_right | input_down, 3},
      {2, input_up | input_down, 0},
      {3, input_up | input_down, 1},
      {1, input_select | input_quit, 1},
  };
  for (const row& r : rows) EXPECT_EQ(menu_step(r.from, r.pressed), r.to) << r.from << " + " << r.pressed;
}

}  // namespace

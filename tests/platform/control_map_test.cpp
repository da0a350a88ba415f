// The control mapping as a pure function: yoke from mouse, arrow keys and sticks, buttons by
// game, joysticks, autofire, the overlay's hold-off and coin close, Esc, switches. No SDL.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "platform/control_map.h"
#include "platform/raw_input.h"
#include "shell/control_settings.h"

namespace {

// Feeds map_controls hand-made input and compares the controls it returns. The fixture tests fill
// the snapshot, key array, settings and joystick table, call at with a time in milliseconds, and
// check the result. One control_mapping is carried through the calls of a test, so yoke position,
// previous time and Esc latch run on until a test assigns a fresh one. Keys, mouse movement and
// pads persist in the same way, which is why the loops reset them by hand before a row. The ignore
// list is tested apart, without the fixture.
struct Mapping : ::testing::Test {
  control_mapping carried;
  uint8_t keys[256] = {};
  input_snapshot in;
  platform_settings s;
  joystick_module joy;

  void SetUp() override {
    // The snapshot points at the array, so later changes through hold reach the next call without
    // setting this again.
    in.key_state = keys;
    in.active = true;
    // With autofire on, a held trigger would depend on the time passed to at; the button tests
    // need it steady.
    s.autofire = false;
  }
  mapping_result at(double t) { return map_controls(carried, in, s, joy, t); }
  // Changes only the codes named; other keys keep their state, so a test that wants a single key
  // down must release the rest first. Held is the top bit, 0x80.
  void hold(std::initializer_list<int> codes, bool down = true) {
    for (int c : codes) keys[c] = down ? 0x80 : 0;
  }
  int add_pad(const char* name, int x, int y, int buttons = 8, bool stick = true, bool connected = true) {
    const int i = joy.registered++;
    // Devices beyond the polled count are not read, so the count is raised along with the
    // registration.
    joy.polled = joy.registered;
    joystick_device& d = joy.devices[i];
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.connected = connected;
    d.has_stick = stick;
    d.buttons = buttons;
    joy.info[i].x = x;
    joy.info[i].y = y;
    return i;
  }
};

// Puts every button into one string, so a row also fails when a button it did not expect is set.
// The three coin digits are left, right and aux.
std::string buttons_text(const control_state& c) {
  char t[128];
  std::snprintf(t, sizeof t, "firel %d firer %d thumbl %d thumbr %d coin %d%d%d slam %d", c.firel, c.firer, c.thumbl,
                c.thumbr, c.coinl, c.coinr, c.coinaux, c.slam);
  return t;
}

// The first row, with no key held, only sets the starting time. Reversing runs at the plain key
// rate: from -40, 40 ms of the down arrow adds 400 x 0.04 = 16, giving -24 and a pitch of 104.
TEST_F(Mapping, ArrowKeysDriveTheYokeAndSpringBackAtTwiceTheSpeed) {
  // key_rate 400: 40 units per 100 ms held, 80 per 100 ms springing back.
  struct step {
    double t;
    int held;  // 0 = none
    int yaw, pitch;
    // clang-format off
  } steps[] = {
      {1000, 0, 128, 128},        {1100, vk::right, 168, 128}, {1200, vk::right, 208, 128},
      {1300, vk::right, 248, 128}, {1500, vk::right, 255, 128},  // clamped at +127
      {1580, 0, 128 + 63, 128},   // 127 - 2 x 400 x 0.08
      {1660, 0, 128, 128},        {1760, vk::up, 128, 88},      {1800, vk::down, 128, 104},
      {1900, 0, 128, 128},        // springs back without passing the centre
      {2000, vk::left, 88, 128},
  };
  // clang-format on
  for (const step& st : steps) {
    // The previous row's arrow would otherwise stay held and pull against the new one.
    hold({vk::left, vk::right, vk::up, vk::down}, false);
    if (st.held) hold({st.held});
    const control_state c = at(st.t).controls;
    EXPECT_EQ(c.yaw, st.yaw) << "t " << st.t;
    EXPECT_EQ(c.pitch, st.pitch) << "t " << st.t;
  }
}

// The two seconds between the calls count as 100 ms, so the yoke moves 400 x 0.1 = 40 units and
// not to its stop.
TEST_F(Mapping, ALongPauseMovesTheKeyYokeAtMost100ms) {
  at(1000);
  hold({vk::up});
  EXPECT_EQ(at(3000).controls.pitch, 128 - 40);
  // Time running backwards moves nothing.
  EXPECT_EQ(at(2500).controls.pitch, 128 - 40);
}

// Four mouse counts make one unit here: 40 counts move the pitch by 10. The position itself is
// clamped, so travel beyond the stop is lost: after +1000 the yaw rests at +127, and -508 counts,
// or -127 units, bring it exactly to the centre.
TEST_F(Mapping, MouseYokeStaysWhereMovedAndOnlyWhileActive) {
  struct step {
    int dx, dy;
    bool active;
    int yaw, pitch;
  } steps[] = {
      {1000, 0, true, 255, 128},  {0, 0, true, 255, 128},  {-508, 0, true, 128, 128},
      {200, 40, false, 128, 128}, {0, 40, true, 128, 138}, {0, -2000, true, 128, 0},
  };
  double t = 1000;
  for (const step& st : steps) {
    in.dx = st.dx;
    in.dy = st.dy;
    in.active = st.active;
    const control_state c = at(t += 10).controls;
    EXPECT_EQ(c.yaw, st.yaw) << st.dx << "," << st.dy;
    EXPECT_EQ(c.pitch, st.pitch) << st.dx << "," << st.dy;
  }
}

// Each source pushes the pitch the same distance either way from 128: the mouse 40 / 4 = 10, the
// arrow 40 after 100 ms, the stick its full 64.
TEST_F(Mapping, InvertPitchFlipsMouseArrowsAndSticks) {
  struct row {
    const char* source;
    bool invert;
    int pitch;
  } rows[] = {
      {"mouse", false, 138}, {"mouse", true, 118},  {"arrow", false, 168},
      {"arrow", true, 88},   {"stick", false, 192}, {"stick", true, 64},
  };
  for (const row& r : rows) {
    carried = control_mapping{};
    joy = joystick_module{};
    hold({vk::down}, false);
    // Left over from a mouse row, the movement would be counted in the starting call as well.
    in.dy = 0;
    s.invert_pitch = r.invert;
    // Sets the previous time, so that the arrow rows have 100 ms of travel at the next call.
    at(1000);
    const std::string source = r.source;
    if (source == "mouse") in.dy = 40;
    if (source == "arrow") hold({vk::down});
    if (source == "stick") add_pad("Pad", 0, 64);
    EXPECT_EQ(at(1100).controls.pitch, r.pitch) << r.source << (r.invert ? " inverted" : "");
  }
}

// The left and right Ctrl and Alt keys are told apart: only the left ones fire, while either Shift
// works the left thumb. The right mouse button is the left trigger in the first game and the right
// thumb in the sequel, where the middle button gains the left thumb.
TEST_F(Mapping, KeysAndMouseButtonsByGame) {
  struct row {
    bool sequel;
    int key;        // 0 = none
    uint8_t mouse;  // held buttons
    const char* expected;
    // clang-format off
  } rows[] = {
      {false, vk::lcontrol, 0, "firel 0 firer 1 thumbl 0 thumbr 0 coin 000 slam 0"},
      {false, vk::lmenu, 0, "firel 1 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
      {false, vk::rcontrol, 0, "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
      {false, vk::rmenu, 0, "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
      {false, vk::space, 0, "firel 0 firer 0 thumbl 0 thumbr 1 coin 000 slam 0"},
      {false, vk::lshift, 0, "firel 0 firer 0 thumbl 1 thumbr 0 coin 000 slam 0"},
      {false, vk::rshift, 0, "firel 0 firer 0 thumbl 1 thumbr 0 coin 000 slam 0"},
      {false, '5', 0, "firel 0 firer 0 thumbl 0 thumbr 0 coin 100 slam 0"},
      {false, '6', 0, "firel 0 firer 0 thumbl 0 thumbr 0 coin 010 slam 0"},
      {false, '7', 0, "firel 0 firer 0 thumbl 0 thumbr 0 coin 001 slam 0"},
      {false, vk::numpad0 + 5, 0, "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
      {false, vk::f1 + 2, 0, "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 1"},
      {false, 0, mouse_left, "firel 0 firer 1 thumbl 0 thumbr 0 coin 000 slam 0"},
      {false, 0, mouse_right, "firel 1 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
      {false, 0, mouse_middle, "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
      {true, 0, mouse_left, "firel 0 firer 1 thumbl 0 thumbr 0 coin 000 slam 0"},
      {true, 0, mouse_right, "firel 0 firer 0 thumbl 0 thumbr 1 coin 000 slam 0"},
      {true, 0, mouse_middle, "firel 0 firer 0 thumbl 1 thumbr 0 coin 000 slam 0"},
      {true, vk::lmenu, 0, "firel 1 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
  };
  // clang-format on
  for (const row& r : rows) {
    for (uint8_t& k : keys) k = 0;
    if (r.key) hold({r.key});
    in.mouse_buttons = r.mouse;
    in.sequel = r.sequel;
    EXPECT_EQ(buttons_text(at(1000).controls), r.expected)
        << "key " << r.key << " mouse " << int(r.mouse) << (r.sequel ? " sequel" : "");
  }
  // An inactive window gives nothing from keyboard and mouse.
  hold({vk::lcontrol, '5'});
  // In the sequel mode left by the last row this button would give the right thumb, so a zero
  // there shows the mouse is cut off too.
  in.mouse_buttons = mouse_right;
  in.active = false;
  EXPECT_EQ(buttons_text(at(1000).controls), "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0");
}

// Button indexes count from 0, so index 6 is the file's button 7, the coin. A device without a
// stick gives no buttons either. Two pads at 100 sum to 200 and clamp to 127, yaw 255; at -100
// they clamp to -128, pitch 0.
TEST_F(Mapping, JoysticksAddTheirSticksAndButtons) {
  // The file's button numbers from 1: fire_r 1, fire_l 2, thumb_r 3, thumb_l 4, coin 7.
  struct pad {
    const char* name;
    int x, y, buttons;
    bool stick, connected;
    int pressed;  // index of a pressed button, -1 none
  };
  struct row {
    const char* what;
    pad pads[2];
    int count;
    const char* ignore;
    int yaw, pitch;
    const char* expected;
    // clang-format off
  } rows[] = {
      {"stick and fire", {{"Pad", 50, -30, 12, true, true, 0}}, 1, "", 178, 98,
       "firel 0 firer 1 thumbl 0 thumbr 0 coin 000 slam 0"},
      {"coin button", {{"Pad", 0, 0, 12, true, true, 6}}, 1, "", 128, 128,
       "firel 0 firer 0 thumbl 0 thumbr 0 coin 100 slam 0"},
      {"thumb l", {{"Pad", 0, 0, 12, true, true, 3}}, 1, "", 128, 128,
       "firel 0 firer 0 thumbl 1 thumbr 0 coin 000 slam 0"},
      {"button beyond the count", {{"Pad", 0, 0, 6, true, true, 6}}, 1, "", 128, 128,
       "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
      {"unmapped button", {{"Pad", 0, 0, 12, true, true, 9}}, 1, "", 128, 128,
       "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
      {"disconnected", {{"Pad", 100, 0, 12, true, false, 0}}, 1, "", 128, 128,
       "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
      {"no stick", {{"Wheel", 100, 0, 12, false, true, 1}}, 1, "", 128, 128,
       "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
      {"ignored", {{"ROCCAT Vulcan", 100, 0, 12, true, true, 0}}, 1, ";;ROCCAT;", 128, 128,
       "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
      {"two pads add and clamp", {{"A", 100, -100, 12, true, true, 1}, {"B", 100, -100, 12, true, true, 2}}, 2, "",
       255, 0, "firel 1 firer 0 thumbl 0 thumbr 1 coin 000 slam 0"},
      {"one of two ignored", {{"A", 60, 0, 12, true, true, -1}, {"Kone", 60, 0, 12, true, true, -1}}, 2, "Kone", 188,
       128, "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
  };
  // clang-format on
  for (const row& r : rows) {
    joy = joystick_module{};
    carried = control_mapping{};
    std::snprintf(s.joystick_ignore, sizeof s.joystick_ignore, "%s", r.ignore);
    for (int k = 0; k < r.count; ++k) {
      const pad& p = r.pads[k];
      const int i = add_pad(p.name, p.x, p.y, p.buttons, p.stick, p.connected);
      // The press is recorded even when the index lies beyond the pad's button count; the mapping
      // has to disregard it.
      if (p.pressed >= 0) joy.info[i].button[p.pressed] = 1;
    }
    const control_state c = at(1000).controls;
    EXPECT_EQ(c.yaw, r.yaw) << r.what;
    EXPECT_EQ(c.pitch, r.pitch) << r.what;
    EXPECT_EQ(buttons_text(c), r.expected) << r.what;
  }
  // A button map entry of 0 in the file (-1 here) maps nothing; devices not yet polled are not read.
  joy = joystick_module{};
  s.joystick_ignore[0] = '\0';
  add_pad("Pad", 0, 0, 12);
  joy.info[0].button[0] = 1;
  s.button_fire_r = -1;
  EXPECT_EQ(at(1000).controls.firer, 0);
  // The mapping is valid again and the button still pressed, so only the polled count can keep the
  // trigger off.
  s.button_fire_r = 0;
  joy.polled = 0;
  EXPECT_EQ(at(1000).controls.firer, 0);
}

// Bindings the player changed: each row edits the defaults, holds one input and reads the
// controls; the old binding no longer works where it was removed.
TEST_F(Mapping, RemappedBindingsDriveTheControls) {
  struct row {
    const char* what;
    control_id control;
    binding added;
    int removed;  // index of a binding removed first, -1 none
    int key;      // key held, 0 none
    uint8_t mouse;
    int button;          // joystick button held, -1 none
    int axis, value;     // joystick axis set (after the pad's two), -1 none
    const char* expected;
    // clang-format off
  } rows[] = {
      {"key on the left trigger", control_id::fire_l, key_binding('X'), -1, 'X', 0, -1, -1, 0,
       "firel 1 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
      {"left Alt removed", control_id::fire_l, key_binding('X'), 0, vk::lmenu, 0, -1, -1, 0,
       "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
      {"middle button on the slam switch", control_id::slam, mouse_binding(4), -1, 0, 4, -1, -1, 0,
       "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 1"},
      {"joystick button on the right coin", control_id::coin_r, joy_button_binding(9), -1, 0, 0, 9, -1, 0,
       "firel 0 firer 0 thumbl 0 thumbr 0 coin 010 slam 0"},
      {"analog trigger axis at half way", control_id::thumb_r, joy_axis_binding(2, +1), -1, 0, 0, -1, 2, 64,
       "firel 0 firer 0 thumbl 0 thumbr 1 coin 000 slam 0"},
      {"one short of half way", control_id::thumb_r, joy_axis_binding(2, +1), -1, 0, 0, -1, 2, 63,
       "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
      {"the other way", control_id::thumb_r, joy_axis_binding(2, +1), -1, 0, 0, -1, 2, -128,
       "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
      {"axis the pad lacks", control_id::thumb_r, joy_axis_binding(5, +1), -1, 0, 0, -1, -1, 0,
       "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0"},
  };
  // clang-format on
  for (const row& r : rows) {
    s = platform_settings{};
    s.autofire = false;
    joy = joystick_module{};
    carried = control_mapping{};
    for (uint8_t& k : keys) k = 0;
    in.mouse_buttons = r.mouse;
    if (r.removed >= 0) {
      ASSERT_TRUE(remove_binding(s, r.control, r.removed, false)) << r.what;
    }
    ASSERT_TRUE(add_binding(s, r.control, r.added, false)) << r.what;
    const int i = add_pad("Pad", 0, 0, 12);
    joy.info[i].axes = 3;
    if (r.key) keys[r.key] = 0x80;
    if (r.button >= 0) joy.info[i].button[r.button] = 1;
    if (r.axis >= 0) joy.info[i].axis[r.axis] = r.value;
    EXPECT_EQ(buttons_text(at(1000).controls), r.expected) << r.what;
  }
  in.mouse_buttons = 0;
}

// The yoke's directions: keys and joystick buttons drive the spring-back yoke, an axis adds its
// deflection as the stick does (and the stick taken away no longer steers).
TEST_F(Mapping, RemappedYokeDirections) {
  ASSERT_TRUE(add_binding(s, control_id::yoke_right, key_binding('D'), false));
  ASSERT_TRUE(add_binding(s, control_id::yoke_up, joy_button_binding(4), false));
  ASSERT_TRUE(remove_binding(s, control_id::yoke_left, 1, false));  // AXIS 1-
  ASSERT_TRUE(add_binding(s, control_id::yoke_left, joy_axis_binding(3, -1), false));
  const int i = add_pad("Pad", 0, 0, 12);
  joy.info[i].axes = 4;
  at(1000);
  hold({'D'});
  EXPECT_EQ(at(1100).controls.yaw, 128 + 40);
  hold({'D'}, false);
  joy.info[i].button[4] = 1;
  in.active = false;  // a joystick button steers in the background too
  const control_state up = at(1200).controls;
  EXPECT_EQ(up.pitch, 128 - 40);
  EXPECT_EQ(up.yaw, 128);  // D let go: back at the centre (80 units a 100 ms)
  joy.info[i].button[4] = 0;
  in.active = true;
  joy.info[i].x = -100;  // no longer bound to the left
  joy.info[i].axis[3] = -50;
  const control_state left = at(1300).controls;
  EXPECT_EQ(left.yaw, 128 - 50);
  joy.info[i].x = 100;  // still bound to the right
  joy.info[i].axis[3] = 0;
  EXPECT_EQ(at(1300).controls.yaw, 128 + 100);
}

// The phase follows the clock, not the moment of the press: 10070 is 70 ms into a 100 ms period
// and off, although the key has only just gone down. 10120 is 20 ms in and on, and 10149.9 is just
// inside the on half.
TEST_F(Mapping, AutofireGatesHeldTriggersOnly) {
  s.autofire = true;
  s.autofire_hz = 10;  // 50 ms on, 50 ms off
  struct row {
    double t;
    bool sequel;
    int firer, firel, thumbr;
    // clang-format off
  } rows[] = {
      {10070, false, 0, 0, 0},  // the 1983 game gates the thumbs too
      {10120, false, 1, 0, 1},  // firel is not held: never set
      {10170, true, 0, 0, 1},   // the sequel's thumbs are not gated
      {10149.9, true, 1, 0, 1},
  };
  // clang-format on
  hold({vk::lcontrol, vk::space});
  for (const row& r : rows) {
    in.sequel = r.sequel;
    const control_state c = at(r.t).controls;
    EXPECT_EQ(c.firer, r.firer) << r.t;
    EXPECT_EQ(c.firel, r.firel) << r.t;
    EXPECT_EQ(c.thumbr, r.thumbr) << r.t;
  }
}

TEST_F(Mapping, SwitchesAndUnpacedRuns) {
  carried.self_test = true;
  carried.sound_test = true;
  control_state c = at(1000).controls;
  EXPECT_EQ(c.test, 1);
  EXPECT_EQ(c.diag, 0);
  EXPECT_EQ(c.sndtest, 1);
  // Clears self_test and sound_test, so the test switch can no longer come from self_test.
  carried = control_mapping{};
  carried.diag = true;
  in.test_option = true;
  c = at(1010).controls;
  EXPECT_EQ(c.test, 1);
  EXPECT_EQ(c.diag, 1);
  EXPECT_EQ(c.sndtest, 0);
  // Turbo and hidden runs: the switches only, a centred yoke, and nothing carried moves.
  in.unpaced = true;
  // Trigger, arrow, Esc and mouse would each show in the checks below if an unpaced run still
  // looked at them.
  hold({vk::lcontrol, vk::right, vk::escape});
  in.dx = 500;
  const control_mapping before = carried;
  const mapping_result r = at(1100);
  EXPECT_EQ(r.controls.yaw, 0x80);
  EXPECT_EQ(r.controls.firer, 0);
  EXPECT_EQ(r.controls.diag, 1);
  EXPECT_FALSE(r.quit);
  EXPECT_EQ(carried.mouse_x, before.mouse_x);
  EXPECT_EQ(carried.previous_ms, before.previous_ms);
}

TEST_F(Mapping, OverlayHoldsOffTheButtonsAndACoinClosesIt) {
  in.overlay_open = true;
  hold({vk::lcontrol, vk::lmenu, vk::space, vk::lshift});
  mapping_result r = at(1000);
  EXPECT_EQ(buttons_text(r.controls), "firel 0 firer 0 thumbl 0 thumbr 0 coin 000 slam 0");
  EXPECT_FALSE(r.close_overlay);
  // The trigger keys stay down throughout, so firer is also checked in the very poll where the
  // coin closes the overlay. The snapshot keeps overlay_open set, so each coin meets an open
  // overlay.
  for (int coin : {'5', '6', '7'}) {
    hold({'5', '6', '7'}, false);
    hold({coin});
    r = at(1010);
    EXPECT_TRUE(r.close_overlay) << char(coin);
    EXPECT_EQ(r.controls.coinl + r.controls.coinr + r.controls.coinaux, 1) << char(coin);  // still inserted
    EXPECT_EQ(r.controls.firer, 0) << char(coin);
  }
}

TEST_F(Mapping, EscapeEndsTheRunUnlessTheOverlayHasIt) {
  hold({vk::escape});
  in.overlay_open = true;
  EXPECT_FALSE(at(1000).quit);
  // The overlay closed on that press and latched it: the same press does not end the run.
  in.overlay_open = false;
  // Set by hand here, in place of the overlay's own handling of the press.
  carried.esc_latch = true;
  EXPECT_FALSE(at(1010).quit);
  EXPECT_TRUE(carried.esc_latch);
  hold({vk::escape}, false);
  EXPECT_FALSE(at(1020).quit);
  EXPECT_FALSE(carried.esc_latch);  // released: the latch clears
  hold({vk::escape});
  EXPECT_TRUE(at(1030).quit);  // a new press
  // A coin closes the open overlay in the same poll, so the Esc counts.
  carried = control_mapping{};
  in.overlay_open = true;
  hold({'5'});
  const mapping_result r = at(1040);
  EXPECT_TRUE(r.close_overlay);
  EXPECT_TRUE(r.quit);
}

// One matching fragment is enough, case matters, and empty fragments between separators match
// nothing, otherwise ";;;" would ignore every device.
TEST(JoystickIgnoreList, FragmentsMatchAsSubstrings) {
  // Marks the length limit: a fragment of 64 characters does not match even though the name
  // contains it, while the same one cut to 63 does.
  const std::string long_fragment(64, 'R');
  struct row {
    const char* list;
    bool ignored;
  } rows[] = {
      {"ROCCAT", true}, {";;ROCCAT;", true}, {"roccat", false},     {"", false},
      {"X;Kone", true}, {";;;", false},      {"Vulcan;Pad", false},
  };
  for (const row& r : rows) EXPECT_EQ(joystick_name_ignored("ROCCAT Kone AIMO", r.list), r.ignored) << r.list;
  EXPECT_FALSE(joystick_name_ignored((long_fragment + " pad").c_str(), long_fragment.c_str()));
  EXPECT_TRUE(joystick_name_ignored((long_fragment + " pad").c_str(), long_fragment.substr(1).c_str()));
}

}  // namespace

// The CONTROLS page as a pure function of presses and devices: moving about, a capture of each
// kind (after the press that began it is let go), Esc and the time-out, a binding another control
// holds (kept, or moved when confirmed), Delete, CLEAR, a full control and DEFAULTS.
#include "platform/controls_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/raw_input.h"
#include "shell/control_settings.h"

namespace {

struct ControlsPage : ::testing::Test {
  controls_page_state p;
  platform_settings s;
  uint8_t keys[256] = {};
  uint8_t mouse = 0;
  joystick_module joy;
  double now = 1000;

  void SetUp() override {
    controls_page_open(p);
    joy.registered = joy.polled = 1;
    joystick_device& d = joy.devices[0];
    std::snprintf(d.name, sizeof d.name, "Pad");
    d.connected = d.has_stick = true;
    d.buttons = 12;
    joy.info[0].axes = 6;
    joy.info[0].axis[2] = -128;  // an analog trigger resting at one end
  }
  page_result pass(page_keys k = {}) {
    const capture_view v{keys, mouse, &joy, ""};
    return controls_page_handle(p, s, k, v, false, now);
  }
  page_result enter() { return pass(page_keys{false, false, false, false, true, false, false}); }
  page_result esc() { return pass(page_keys{false, false, false, false, false, true, false}); }
  void down(int times) {
    for (int i = 0; i < times; ++i) pass(page_keys{false, true, false, false, false, false, false});
  }
  std::string list(control_id c) {
    const effective_bindings e = bindings_of(s, c, false);
    std::string t;
    for (int i = 0; i < e.count; ++i) t += (i ? ", " : "") + binding_name(e.items[i]);
    return t;
  }
  // Enter on ADD, the Enter let go, then one pass with what is pressed.
  page_result capture(void (*press)(ControlsPage&)) {
    p.slot = controls_row_slots(s, p.row, false) - 2;
    keys[vk::enter] = 0x80;
    enter();
    EXPECT_EQ(p.mode, page_mode::capture);
    pass();  // Enter still held: not armed yet, and not taken
    EXPECT_FALSE(p.armed);
    keys[vk::enter] = 0;
    pass();
    EXPECT_TRUE(p.armed);
    press(*this);
    return pass();
  }
};

TEST_F(ControlsPage, CapturesEachKindOnTheSelectedControl) {
  struct row {
    const char* what;
    void (*press)(ControlsPage&);
    const char* expected;
  } rows[] = {
      {"key", [](ControlsPage& t) { t.keys['X'] = 0x80; }, "LALT, MOUSE R, X, JOY 2"},
      {"mouse button", [](ControlsPage& t) { t.mouse = 4; }, "LALT, MOUSE R, MOUSE M, JOY 2"},
      {"joystick button", [](ControlsPage& t) { t.joy.info[0].button[10] = 1; }, "LALT, MOUSE R, JOY 2, JOY 11"},
      {"extra axis", [](ControlsPage& t) { t.joy.info[0].axis[3] = 64; }, "LALT, MOUSE R, JOY 2, AXIS 4+"},
      {"trigger from its rest", [](ControlsPage& t) { t.joy.info[0].axis[2] = -64; }, "LALT, MOUSE R, JOY 2, AXIS 3+"},
  };
  for (const row& r : rows) {
    s = platform_settings{};
    std::memset(keys, 0, sizeof keys);
    mouse = 0;
    joy.info[0] = joystick_info{};
    joy.info[0].axes = 6;
    joy.info[0].axis[2] = -128;
    controls_page_open(p);
    down(1);  // LEFT TRIGGER
    const page_result got = capture(r.press);
    EXPECT_TRUE(got.save) << r.what;
    EXPECT_EQ(p.mode, page_mode::browse) << r.what;
    EXPECT_EQ(list(control_id::fire_l), r.expected) << r.what;
  }
}

TEST_F(ControlsPage, ReservedKeysAndSmallMovesAreNotTaken) {
  down(1);
  const page_result got = capture([](ControlsPage& t) {
    t.keys[vk::f1 + 1] = t.keys[vk::del] = 0x80;  // F2, Delete
    t.joy.info[0].x = 63;                          // one short of half way
    t.joy.info[0].axis[2] = -128 + 63;
  });
  EXPECT_FALSE(got.save);
  EXPECT_EQ(p.mode, page_mode::capture);
  EXPECT_EQ(list(control_id::fire_l), "LALT, MOUSE R, JOY 2");
}

TEST_F(ControlsPage, EscAndTheTimeOutCancel) {
  capture([](ControlsPage&) {});
  EXPECT_EQ(p.mode, page_mode::capture);
  esc();
  EXPECT_EQ(p.mode, page_mode::browse);
  EXPECT_STREQ(p.message, "CANCELLED");
  EXPECT_TRUE(p.open);  // the page stays; a second Esc leaves it
  capture([](ControlsPage&) {});
  now += capture_timeout_ms - 1;
  pass();
  EXPECT_EQ(p.mode, page_mode::capture);
  now += 1;
  pass();
  EXPECT_EQ(p.mode, page_mode::browse);
  EXPECT_STREQ(p.message, "NOTHING PRESSED: CANCELLED");
  EXPECT_TRUE(esc().closed);
  EXPECT_FALSE(p.open);
}

TEST_F(ControlsPage, ABindingAnotherControlHoldsMovesOnlyWhenConfirmed) {
  down(2);  // RIGHT THUMB
  page_result got = capture([](ControlsPage& t) { t.keys[vk::lcontrol] = 0x80; });
  EXPECT_FALSE(got.save);
  EXPECT_EQ(p.mode, page_mode::confirm);
  EXPECT_STREQ(p.message, "LCTRL IS TAKEN BY RIGHT TRIGGER");
  keys[vk::lcontrol] = 0;
  EXPECT_FALSE(enter().save);  // KEEP is what Enter does unless MOVE was chosen
  EXPECT_EQ(list(control_id::fire_r), "LCTRL, MOUSE L, JOY 1");
  EXPECT_EQ(list(control_id::thumb_r), "SPACE, JOY 3");
  EXPECT_STREQ(p.message, "LCTRL STAYS WITH RIGHT TRIGGER");

  got = capture([](ControlsPage& t) { t.joy.info[0].button[0] = 1; });  // JOY 1, the trigger's [joystick] button
  EXPECT_EQ(p.mode, page_mode::confirm);
  pass(page_keys{false, false, false, true, false, false, false});  // Right: MOVE
  EXPECT_TRUE(p.move);
  got = enter();
  EXPECT_TRUE(got.save);
  EXPECT_EQ(list(control_id::fire_r), "LCTRL, MOUSE L");
  EXPECT_EQ(s.button_fire_r, -1);
  EXPECT_EQ(list(control_id::thumb_r), "SPACE, JOY 3, JOY 1");
  EXPECT_STREQ(p.message, "JOY 1 MOVED TO RIGHT THUMB");
  // Esc in the question keeps it too; the control's own binding is no question.
  joy.info[0].button[0] = 0;
  capture([](ControlsPage& t) { t.keys[vk::lcontrol] = 0x80; });
  esc();
  EXPECT_EQ(p.mode, page_mode::browse);
  EXPECT_EQ(list(control_id::fire_r), "LCTRL, MOUSE L");
  keys[vk::lcontrol] = 0;
  capture([](ControlsPage& t) { t.keys[vk::space] = 0x80; });
  EXPECT_STREQ(p.message, "SPACE IS BOUND ALREADY");
  keys[vk::space] = 0;
  capture([](ControlsPage& t) { t.joy.info[0].x = 64; });  // the stick is the yoke's
  EXPECT_EQ(p.mode, page_mode::confirm);
  EXPECT_STREQ(p.message, "AXIS 1+ IS TAKEN BY YOKE RIGHT");
}

TEST_F(ControlsPage, DeleteClearFullAndDefaults) {
  // Left from ADD selects the last binding; Delete (or Enter there) removes it.
  EXPECT_EQ(p.slot, 0);
  pass(page_keys{false, false, false, true, false, false, false});
  pass(page_keys{false, false, false, true, false, false, false});
  EXPECT_EQ(p.slot, 2);  // JOY 1
  EXPECT_TRUE(pass(page_keys{false, false, false, false, false, false, true}).save);
  EXPECT_EQ(list(control_id::fire_r), "LCTRL, MOUSE L");
  EXPECT_EQ(p.slot, 2);  // ADD now
  EXPECT_TRUE(pass(page_keys{false, false, false, false, false, false, true}).save);  // Delete on ADD: the last
  EXPECT_EQ(list(control_id::fire_r), "LCTRL");
  p.slot = 0;
  EXPECT_TRUE(enter().save);
  EXPECT_EQ(list(control_id::fire_r), "");
  // CLEAR empties a control, its [joystick] button too.
  down(3);  // LEFT THUMB
  p.slot = controls_row_slots(s, p.row, false) - 1;
  EXPECT_TRUE(enter().save);
  EXPECT_EQ(list(control_id::thumb_l), "");
  EXPECT_EQ(s.button_thumb_l, -1);
  // A control with four bindings takes no fifth: no capture begins.
  down(7);  // YOKE UP: UP, AXIS 2-
  ASSERT_TRUE(add_binding(s, control_id::yoke_up, key_binding('W'), false));
  ASSERT_TRUE(add_binding(s, control_id::yoke_up, key_binding('I'), false));
  p.slot = controls_row_slots(s, p.row, false) - 2;
  EXPECT_FALSE(enter().save);
  EXPECT_EQ(p.mode, page_mode::browse);
  EXPECT_STREQ(p.message, "YOKE UP HAS 4 BINDINGS: REMOVE ONE FIRST");
  // DEFAULTS brings everything back; BACK leaves the page.
  down(4);
  EXPECT_EQ(p.row, defaults_row);
  EXPECT_TRUE(enter().save);
  EXPECT_EQ(list(control_id::fire_r), "LCTRL, MOUSE L, JOY 1");
  EXPECT_EQ(list(control_id::thumb_l), "LSHIFT, RSHIFT, JOY 4");
  EXPECT_EQ(list(control_id::yoke_up), "UP, AXIS 2-");
  down(1);
  EXPECT_TRUE(enter().closed);
  EXPECT_FALSE(p.open);
}

TEST_F(ControlsPage, RowsWrapAndSlotsStayInside) {
  pass(page_keys{true, false, false, false, false, false, false});  // Up from the first row
  EXPECT_EQ(p.row, back_row);
  EXPECT_EQ(controls_row_slots(s, back_row, false), 1);
  down(1);
  EXPECT_EQ(p.row, 0);
  EXPECT_EQ(p.slot, 3);  // ADD after LCTRL, MOUSE L, JOY 1
  for (int i = 0; i < 5; ++i) pass(page_keys{false, false, false, true, false, false, false});
  EXPECT_EQ(p.slot, 4);  // CLEAR, the last
  for (int i = 0; i < 6; ++i) pass(page_keys{false, false, true, false, false, false, false});
  EXPECT_EQ(p.slot, 0);
}

}  // namespace

// Joysticks through SDL virtual devices: registration, the stick in the yoke, buttons, the
// ignore list and unplugging.
#include <cstring>
#include <string>

#include "platform/joystick.h"
#include "platform/options_overlay.h"
#include "platform/raw_input.h"
#include "platform_fixture.h"
#include "shell/control_settings.h"

namespace {

// Virtual SDL joysticks are attached, moved and pressed here, and the resulting controls and the
// platform's own records are checked. attach() creates the device, pumps its device-added event
// and polls, after which registered_as() finds its record by name. Records outlive their devices
// and the tests share one platform, so a record's index must be looked up and not assumed. For the
// same reason the test that fills the table stands last. Where SDL offers no virtual joysticks the
// tests are skipped.
struct Joysticks : ::testing::Test {
  int index = -1;
  SDL_Joystick* handle = nullptr;
  void SetUp() override {
    REQUIRE_PLATFORM();
    g_options.hidden = false;
    g_plat.win.active = true;
    g_plat.overlay.open = false;
    g_plat.map = control_mapping{};
    g_settings.autofire = false;
    g_settings.invert_pitch = false;
    g_settings.joystick_ignore[0] = '\0';
    RawInput_ReleaseKeys(g_plat.raw);
  }
  void TearDown() override {
    // The handle is closed before its device is detached. Both checks matter, since a skipped test
    // has neither and the unplugging test gives them up itself.
    if (handle) SDL_JoystickClose(handle);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    g_options.hidden = true;
    pump();
    // Lets the platform notice the removal now, so the next test does not start with this pad
    // still connected.
    joystick_poll(g_plat.joy);
  }
  // Attaches a virtual pad and lets the platform see it through the device-added event.
  bool attach(const char* name, int axes, int buttons, int hats) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = static_cast<Uint16>(axes);
    d.nbuttons = static_cast<Uint16>(buttons);
    d.nhats = static_cast<Uint16>(hats);
    d.name = name;
    index = SDL_JoystickAttachVirtualEx(&d);
    if (index < 0) return false;
    // The test's own handle, needed to set the virtual axes and buttons.
    handle = SDL_JoystickOpen(index);
    pump();
    joystick_poll(g_plat.joy);
    return handle != nullptr;
  }
  // Index in the platform's table, which is not the SDL device index; -1 when the name has no
  // record.
  int registered_as(const char* name) {
    for (int i = 0; i < g_plat.joy.registered; ++i)
      if (std::strcmp(joystick_name(g_plat.joy, i), name) == 0) return i;
    return -1;
  }
  control_state poll() {
    control_state cs{};
    // The time can stay the same for every poll: a stick sets the yoke by its position, not by how
    // long it is held.
    poll_input_at(cs, 1000);
    return cs;
  }
};

TEST_F(Joysticks, StickAndButtonsDriveTheControls) {
  if (!attach("Test Pad Alpha", 4, 12, 1)) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  const int i = registered_as("Test Pad Alpha");
  ASSERT_GE(i, 0);
  EXPECT_TRUE(joystick_connected(g_plat.joy, i));
  EXPECT_TRUE(joystick_has_stick(g_plat.joy, i));
  const std::string log = slurp(the_platform().dir / "corvane.log");
  const std::string line = "registered: Test Pad Alpha [" + std::string(joystick_record(g_plat.joy, i).guid_text) +
                           "] (12 buttons, 2 extra axes, hat, X/Y stick)";
  EXPECT_NE(log.find(line), std::string::npos) << line;

  // 32767 becomes 127 on the platform's scale, and 128 + 127 = 255.
  SDL_JoystickSetVirtualAxis(handle, 0, 32767);
  SDL_JoystickSetVirtualButton(handle, 0, 1);  // button_fire_r = 1 in the file: index 0
  SDL_JoystickSetVirtualButton(handle, 6, 1);  // button_coin = 7
  control_state cs = poll();
  EXPECT_EQ(joystick_state(g_plat.joy, i).x, 127);
  EXPECT_EQ(cs.yaw, 255);
  EXPECT_EQ(cs.pitch, 128);
  EXPECT_EQ(cs.firer, 1);
  EXPECT_EQ(cs.coinl, 1);
  EXPECT_EQ(cs.firel, 0);
  // The dead zone is radial: full deflection on both axes is scaled back onto the circle.
  SDL_JoystickSetVirtualAxis(handle, 1, -32768);
  cs = poll();
  EXPECT_EQ(cs.yaw, 128 + 89);    // 127 / 180.3 x 127
  EXPECT_EQ(cs.pitch, 128 - 90);  // -128 / 180.3 x 127
  // A stick inside the dead zone leaves the yoke centred.
  SDL_JoystickSetVirtualAxis(handle, 0, 10 * 256);
  SDL_JoystickSetVirtualAxis(handle, 1, 10 * 256);
  cs = poll();
  EXPECT_EQ(cs.yaw, 128);
  EXPECT_EQ(cs.pitch, 128);
  // invert_pitch flips the stick too.
  g_settings.invert_pitch = true;
  SDL_JoystickSetVirtualAxis(handle, 1, 73 * 256);
  // With X back at zero the length is 73 alone, which the dead zone turns into 64.
  SDL_JoystickSetVirtualAxis(handle, 0, 0);
  EXPECT_EQ(poll().pitch, 128 - 64);
  g_settings.invert_pitch = false;
}

TEST_F(Joysticks, IgnoredNamesNeverMoveTheYoke) {
  if (!attach("ROCCAT Vulcan", 2, 4, 0)) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  SDL_JoystickSetVirtualAxis(handle, 0, 32767);
  SDL_JoystickSetVirtualButton(handle, 0, 1);
  // The entry is just the first part of the device's name and stands among empty entries.
  std::strcpy(g_settings.joystick_ignore, ";;ROCCAT;");
  control_state cs = poll();
  EXPECT_EQ(cs.yaw, 128);
  EXPECT_EQ(cs.firer, 0);
  g_settings.joystick_ignore[0] = '\0';
  // The stick has been held over all along: the list is read again at each poll, so clearing it is
  // enough.
  EXPECT_EQ(poll().yaw, 255);
}

TEST_F(Joysticks, UnpluggedDeviceStaysRegisteredAndComesBack) {
  if (!attach("Test Pad Beta", 2, 4, 0)) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  const int i = registered_as("Test Pad Beta");
  ASSERT_GE(i, 0);
  const int count = g_plat.joy.registered;
  SDL_JoystickSetVirtualAxis(handle, 0, 32767);
  SDL_JoystickSetVirtualButton(handle, 1, 1);
  EXPECT_EQ(poll().yaw, 255);
  SDL_JoystickClose(handle);
  handle = nullptr;
  SDL_JoystickDetachVirtual(index);
  // Cleared so that TearDown does not detach a device that is already gone.
  index = -1;
  pump();
  control_state cs = poll();
  EXPECT_FALSE(joystick_connected(g_plat.joy, i));
  // The stick was hard over when it was unplugged; its last position must not stay in the yoke.
  EXPECT_EQ(joystick_state(g_plat.joy, i).x, 0);
  EXPECT_EQ(cs.yaw, 128);
  EXPECT_EQ(cs.firel, 0);
  ASSERT_TRUE(attach("Test Pad Beta", 2, 4, 0));
  EXPECT_EQ(g_plat.joy.registered, count);  // the same record, not a new one
  EXPECT_TRUE(joystick_connected(g_plat.joy, i));
  SDL_JoystickSetVirtualAxis(handle, 0, -32768);
  // Full left is limited to -127, so the yaw ends at 128 - 127 = 1 and not at 0.
  EXPECT_EQ(poll().yaw, 1);
}

// An extra axis bound to a button: pressed from half way, on a real device's poll.
TEST_F(Joysticks, AnExtraAxisWorksAButton) {
  if (!attach("Trigger Pad", 4, 4, 0)) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  ASSERT_TRUE(add_binding(g_settings, control_id::thumb_l, joy_axis_binding(2, +1), false));
  SDL_JoystickSetVirtualAxis(handle, 2, 64 * 256);
  EXPECT_EQ(poll().thumbl, 1);
  SDL_JoystickSetVirtualAxis(handle, 2, 63 * 256);
  EXPECT_EQ(poll().thumbl, 0);
  restore_default_bindings(g_settings, false);
}

// A player with a joystick and no keyboard: from the start-up OPTIONS page to the CONTROLS page,
// a button bound to the left trigger, saved, back out, and the button fires in the game.
TEST_F(Joysticks, AJoystickAloneRemapsOnTheControlsPage) {
  if (!attach("Couch Pad", 4, 12, 1)) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  double t = 5000;
  const auto step = [&] { plat_overlay_keys_at(t += 20); };
  const auto stick = [&](int axis, Sint16 value) {
    SDL_JoystickSetVirtualAxis(handle, axis, value);
    step();
    SDL_JoystickSetVirtualAxis(handle, axis, 0);
    step();
  };
  const auto button = [&](int b) {
    SDL_JoystickSetVirtualButton(handle, b, 1);
    step();
    SDL_JoystickSetVirtualButton(handle, b, 0);
    step();
  };
  g_plat.overlay = overlay_state{};
  options_open(g_plat.overlay);
  step();
  stick(1, -32768);  // up from PRESET: PLAY
  EXPECT_EQ(g_plat.overlay.selection, overlay_entries - 1);
  stick(0, 32767);  // right: CONTROLS beside it
  EXPECT_TRUE(g_plat.overlay.controls_button);
  button(0);
  ASSERT_TRUE(g_plat.overlay.controls.open);
  SDL_JoystickSetVirtualHat(handle, 0, SDL_HAT_DOWN);  // the D-pad moves as the stick does
  step();
  SDL_JoystickSetVirtualHat(handle, 0, SDL_HAT_CENTERED);
  step();
  EXPECT_EQ(g_plat.overlay.controls.row, 1);  // LEFT TRIGGER
  button(2);  // on ADD: the capture
  EXPECT_EQ(g_plat.overlay.controls.mode, page_mode::capture);
  // While the page is open the game gets no buttons or coins, and a coin does not close it.
  SDL_JoystickSetVirtualButton(handle, 6, 1);
  control_state cs{};
  poll_input_at(cs, t);
  EXPECT_EQ(cs.coinl, 0);
  EXPECT_TRUE(g_plat.overlay.open);
  step();  // the capture takes JOY 7, which the left coin holds: a question
  EXPECT_EQ(g_plat.overlay.controls.mode, page_mode::confirm);
  SDL_JoystickSetVirtualButton(handle, 6, 0);
  button(3);  // Enter on KEEP
  EXPECT_EQ(g_plat.overlay.controls.mode, page_mode::browse);
  button(1);  // ADD again
  button(5);  // JOY 6, free
  EXPECT_EQ(g_plat.overlay.controls.mode, page_mode::browse);
  EXPECT_STREQ(g_plat.overlay.controls.message, "JOY 6 ADDED TO LEFT TRIGGER");
  const std::string ini = slurp(the_platform().dir / "corvane.ini");
  EXPECT_NE(ini.find("\nfire_l=LALT, MOUSE R, JOY 6\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("\nbutton_fire_l=2\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("\ncoin_l=5\n"), std::string::npos) << ini;
  // Out again: up twice to BACK, the OPTIONS page with CONTROLS selected, left to PLAY.
  stick(1, -32768);
  stick(1, -32768);
  EXPECT_EQ(g_plat.overlay.controls.row, back_row);
  button(0);
  EXPECT_FALSE(g_plat.overlay.controls.open);
  EXPECT_TRUE(g_plat.overlay.controls_button);
  stick(0, -32768);
  button(0);
  EXPECT_FALSE(g_plat.overlay.open);
  // The game sees the new button as the left trigger.
  SDL_JoystickSetVirtualButton(handle, 5, 1);
  poll_input_at(cs, t);
  EXPECT_EQ(cs.firel, 1);
  EXPECT_EQ(cs.firer, 0);
  SDL_JoystickSetVirtualButton(handle, 5, 0);
  restore_default_bindings(g_settings, false);
  save_control_settings(g_settings);
}

TEST_F(Joysticks, NoMoreThanEightAreRegistered) {
  std::vector<int> indices;
  for (int k = 0; k < 10; ++k) {
    const std::string name = "Crowd Pad " + std::to_string(k);
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = 2;
    d.nbuttons = 2;
    d.name = name.c_str();
    const int idx = SDL_JoystickAttachVirtualEx(&d);
    if (idx < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  }
  pump();
  joystick_poll(g_plat.joy);
  // The limit covers records from earlier tests too, so fewer than eight of these pads may have
  // found a place.
  EXPECT_EQ(g_plat.joy.registered, max_joysticks);
  // Counts down because detaching a device moves the indices of those after it.
  for (int k = SDL_NumJoysticks() - 1; k >= 0; --k)
    if (std::string(SDL_JoystickNameForIndex(k)).rfind("Crowd Pad", 0) == 0) SDL_JoystickDetachVirtual(k);
}

}  // namespace

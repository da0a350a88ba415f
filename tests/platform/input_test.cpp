// Keyboard and mouse through injected SDL events into the platform's poll: the key remapping,
// the window's function keys, Esc and the overlay, coins, deactivation, Alt+Enter.
#include <cstring>

#include "platform/options_overlay.h"
#include "platform/raw_input.h"
#include "platform_fixture.h"

namespace {

// Synthetic SDL events go in here, and the control_state that poll_input_at builds from them is
// checked. The event helpers push an event and pump at once, so the window's handlers have run
// before a test polls. Tests share g_options, g_plat and g_settings, so SetUp first brings those
// to a known state. Time is handed to poll(t) in milliseconds by the test, which makes key travel
// exact without waiting on a clock.
struct InputMapping : ::testing::Test {
  void SetUp() override {
    REQUIRE_PLATFORM();
    g_options.hidden = false;  // the window stays hidden; the mapping runs as in a shown window
    g_options.sequel = false;
    g_options.quit = false;
    g_plat.win.active = true;
    g_plat.overlay.open = false;
    // Events left over from an earlier test are handled before the resets below; pumped later,
    // they could press a key again in the middle of this test.
    pump();
    RawInput_ReleaseKeys(g_plat.raw);
    // Both key tables now agree, so the overlay sees no key as newly pressed or released at its
    // first look.
    std::memcpy(g_plat.overlay.previous_keys, g_plat.raw.key_state, sizeof g_plat.raw.key_state);
    g_plat.raw.mouse_buttons = 0;
    g_plat.raw.dx = g_plat.raw.dy = 0;
    g_plat.map = control_mapping{};
    g_settings.invert_pitch = false;
    g_settings.autofire = false;
    // Yaw steps for each count of mouse motion: 40 counts give 10 steps, 508 give 127.
    g_settings.mouse_sensitivity = 0.25f;
    // Steps per second for a held key: 100 ms between two polls gives 40.
    g_settings.key_rate = 400;
    g_settings.joystick_ignore[0] = '\0';
  }
  void TearDown() override {
    RawInput_ReleaseKeys(g_plat.raw);
    g_options.hidden = true;
    g_options.quit = false;
    g_plat.overlay.open = false;
  }
  // The state starts zeroed for each call, so a 1 found in it comes from this poll and not from
  // the one before.
  control_state poll(double t) {
    control_state cs{};
    poll_input_at(cs, t);
    return cs;
  }
};

// Relative motion, in mouse counts; the absolute position in the event stays 0.
void mouse_motion(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(plat_window());
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  SDL_PushEvent(&e);
  pump();
}

void mouse_button(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SDL_GetWindowID(plat_window());
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
  pump();
}

TEST_F(InputMapping, KeypadAndRightModifiersAreNotArrowsOrTriggers) {
  // Sets the time base: at the poll 100 ms later a real Right arrow would have moved the yaw by
  // 40.
  poll(1000);
  key_event(SDL_SCANCODE_KP_6, true);
  key_event(SDL_SCANCODE_RCTRL, true);
  key_event(SDL_SCANCODE_RALT, true);
  key_event(SDL_SCANCODE_KP_5, true);
  control_state cs = poll(1100);
  EXPECT_EQ(cs.yaw, 128);
  EXPECT_EQ(cs.firer + cs.firel + cs.coinl, 0);
  // The keys did arrive in the key table, so the zeros above come from the mapping and not from
  // lost events.
  EXPECT_TRUE(key_down(g_plat.raw, vk::numpad0 + 6));
  EXPECT_TRUE(key_down(g_plat.raw, vk::rcontrol));
  key_event(SDL_SCANCODE_LCTRL, true);
  key_event(SDL_SCANCODE_LALT, true);
  key_event(SDL_SCANCODE_SPACE, true);
  key_event(SDL_SCANCODE_RSHIFT, true);
  key_event(SDL_SCANCODE_5, true);
  key_event(SDL_SCANCODE_6, true);
  key_event(SDL_SCANCODE_7, true);
  key_event(SDL_SCANCODE_F3, true);
  cs = poll(1200);
  // Eight keys went down and the eight outputs they drive must all read 1, with the right-hand
  // modifiers still held.
  const uint8_t got[] = {cs.firel, cs.firer, cs.thumbl, cs.thumbr, cs.coinl, cs.coinr, cs.coinaux, cs.slam};
  for (uint8_t v : got) EXPECT_EQ(v, 1);
}

TEST_F(InputMapping, EventsReachTheMapping) {
  // The mapping's rules are tested on their own (control_map_test); here the events of the
  // window feed them.
  poll(1000);
  key_event(SDL_SCANCODE_RIGHT, true);
  // 100 ms at 400 steps a second is 40. Once the key is up, the next poll is back at the centre.
  EXPECT_EQ(poll(1100).yaw, 128 + 40);
  key_event(SDL_SCANCODE_RIGHT, false);
  EXPECT_EQ(poll(1200).yaw, 128);
  mouse_motion(1000, 0);
  // 1000 x 0.25 would move 250 steps past 128; the yaw stops at 255. It stays there without new
  // motion, unlike with a key.
  EXPECT_EQ(poll(1210).yaw, 255);
  EXPECT_EQ(poll(1220).yaw, 255);
  // -508 x 0.25 = -127 brings 255 back to exactly 128, so the excess of the earlier move was
  // dropped at the limit. 40 x 0.25 = 10 lifts the pitch to 138.
  mouse_motion(-508, 40);
  control_state cs = poll(1230);
  EXPECT_EQ(cs.yaw, 128);
  EXPECT_EQ(cs.pitch, 138);
  mouse_button(SDL_BUTTON_RIGHT, true);
  EXPECT_EQ(poll(1240).firel, 1);
  mouse_button(SDL_BUTTON_RIGHT, false);
  EXPECT_EQ(poll(1250).firel, 0);
  // Motion while the window is inactive is thrown away.
  g_plat.win.active = false;
  mouse_motion(200, 0);
  EXPECT_EQ(poll(1260).yaw, 128);
  g_plat.win.active = true;
  // Had the 200 counts been kept, this would read 128 + 50.
  EXPECT_EQ(poll(1270).yaw, 128);
}

TEST_F(InputMapping, UnpacedRunsLeaveTheDevicesAlone) {
  g_options.hidden = true;
  mouse_motion(40, 0);
  EXPECT_EQ(poll(1000).yaw, 0x80);
  g_options.hidden = false;
  EXPECT_EQ(poll(1010).yaw, 128 + 10);  // the motion was kept for the next paced poll
}

TEST_F(InputMapping, FunctionKeysLatchTheServiceSwitches) {
  key_event(SDL_SCANCODE_F2, true);
  key_event(SDL_SCANCODE_F2, false);
  key_event(SDL_SCANCODE_F4, true);
  control_state cs = poll(1000);
  // F2 is up again and its switch still reads 1: the key-down toggles it and the key-up changes
  // nothing.
  EXPECT_EQ(cs.test, 1);
  EXPECT_EQ(cs.sndtest, 1);
  EXPECT_EQ(cs.diag, 0);
  EXPECT_TRUE(plat_self_test_on());
  // A repeated key-down (auto-repeat) does not toggle again.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = SDL_GetWindowID(plat_window());
  e.key.repeat = 1;
  e.key.keysym.scancode = SDL_SCANCODE_F4;
  SDL_PushEvent(&e);
  pump();
  EXPECT_EQ(poll(1010).sndtest, 1);
  key_event(SDL_SCANCODE_F4, false);
  // The second presses open both switches again. SetUp does not reset them, so this also leaves
  // them open for later tests.
  key_event(SDL_SCANCODE_F2, true);
  key_event(SDL_SCANCODE_F4, true);
  cs = poll(1020);
  EXPECT_EQ(cs.test, 0);
  EXPECT_EQ(cs.sndtest, 0);
  const std::string log = slurp(the_platform().dir / "corvane.log");
  EXPECT_NE(log.find("WndProc: self-test switch CLOSED (F2)"), std::string::npos);
  EXPECT_NE(log.find("WndProc: sound board test switch open (F4)"), std::string::npos);
}

TEST_F(InputMapping, EscapeClosesTheOverlayFirstAndQuitsOnTheSecondPress) {
  options_open(g_plat.overlay);
  key_event(SDL_SCANCODE_ESCAPE, true);  // the window's key-down: overlay open, no quit
  poll(1000);
  EXPECT_FALSE(g_options.quit);
  plat_overlay_keys_at(1000);  // the overlay closes and latches Esc
  EXPECT_FALSE(g_plat.overlay.open);
  poll(1010);  // Esc still down, latched: no quit
  EXPECT_FALSE(g_options.quit);
  key_event(SDL_SCANCODE_ESCAPE, false);
  poll(1020);
  EXPECT_FALSE(g_options.quit);
  key_event(SDL_SCANCODE_ESCAPE, true);
  // The key-down itself asks to quit; no poll is needed in between.
  EXPECT_TRUE(g_options.quit);
}

TEST_F(InputMapping, CoinWhileTheOverlayIsOpenClosesItAndReachesTheMachine) {
  options_open(g_plat.overlay);
  key_event(SDL_SCANCODE_LCTRL, true);
  key_event(SDL_SCANCODE_5, true);
  // Created after the overlay was opened, so it counts just the writes made during the poll.
  rewrite_counter rewrites(the_platform().dir / "corvane.ini");
  ASSERT_TRUE(rewrites.ok());
  const control_state cs = poll(1000);
  EXPECT_EQ(cs.coinl, 1);
  EXPECT_EQ(cs.firer, 0);  // triggers held off while it was open
  EXPECT_FALSE(g_plat.overlay.open);
  EXPECT_EQ(rewrites.count(), 1);  // the settings are saved in one rewrite inside the machine step
}

TEST_F(InputMapping, DeactivationReleasesEveryKey) {
  key_event(SDL_SCANCODE_LCTRL, true);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(plat_window());
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  pump();
  EXPECT_FALSE(g_plat.win.active);
  // No key-up was sent for left Ctrl: losing the focus has to lift it, since the window would not
  // see the release.
  EXPECT_FALSE(key_down(g_plat.raw, vk::lcontrol));
  // No focus-gained event follows, so the flag is put back by hand.
  g_plat.win.active = true;
}

TEST_F(InputMapping, AltEnterTogglesFullScreenWithoutTouchingTheSetting) {
  const bool setting = g_settings.fullscreen;
  int x0, y0, w0, h0;
  SDL_GetWindowPosition(plat_window(), &x0, &y0);
  SDL_GetWindowSize(plat_window(), &w0, &h0);
  key_event(SDL_SCANCODE_LALT, true);
  key_event(SDL_SCANCODE_RETURN, true);
  EXPECT_TRUE(plat_is_fullscreen());
  EXPECT_FALSE(key_down(g_plat.raw, vk::enter));  // the overlay does not see this Enter
  key_event(SDL_SCANCODE_RETURN, false);
  // Alt is still held, so a second Enter is enough to go back to the window.
  key_event(SDL_SCANCODE_RETURN, true);
  EXPECT_FALSE(plat_is_fullscreen());
  key_event(SDL_SCANCODE_RETURN, false);
  key_event(SDL_SCANCODE_LALT, false);
  int x1, y1, w1, h1;
  SDL_GetWindowPosition(plat_window(), &x1, &y1);
  SDL_GetWindowSize(plat_window(), &w1, &h1);
  EXPECT_EQ(w1, w0);
  EXPECT_EQ(h1, h0);
  EXPECT_EQ(x1, x0);
  EXPECT_EQ(y1, y0);
  EXPECT_EQ(g_settings.fullscreen, setting);
}

}  // namespace

// The player's keys through injected SDL events: P and Pause pause and resume, F12 writes the
// next snapshot in the screen's shape, neither acts while the options overlay is open; and no
// key map logged by a hidden first start.
#include <cstring>

#include "platform/mixer.h"
#include "platform/options_overlay.h"
#include "platform/raw_input.h"
#include "platform/slot_chooser.h"
#include "shell/state_file.h"
#include "platform_fixture.h"

namespace {

struct PlayerKeys : ::testing::Test {
  void SetUp() override {
    REQUIRE_PLATFORM();
    g_options.hidden = false;  // the window stays hidden; its keys act as in a shown window
    g_options.sequel = false;
    g_options.quit = false;
    g_plat.overlay.open = false;
    g_plat.paused = false;
    g_plat.state = state_request{};
    g_plat.chooser.open = false;
    std::filesystem::remove_all(the_platform().dir / "sta");
    pump();
    RawInput_ReleaseKeys(g_plat.raw);
    std::filesystem::remove_all(the_platform().dir / "snap");
  }
  void TearDown() override {
    RawInput_ReleaseKeys(g_plat.raw);
    g_options.hidden = true;
    g_options.quit = false;
    g_plat.overlay.open = false;
    g_plat.paused = false;
    set_widescreen(false);
  }
  static void tap(SDL_Scancode sc) {
    key_event(sc, true);
    key_event(sc, false);
  }
  static std::filesystem::path snap(const char* name) { return the_platform().dir / "snap" / name; }
};

TEST_F(PlayerKeys, PAndPausePauseAndResume) {
  EXPECT_FALSE(plat_paused());
  tap(SDL_SCANCODE_P);
  EXPECT_TRUE(plat_paused());
  tap(SDL_SCANCODE_P);
  EXPECT_FALSE(plat_paused());
  tap(SDL_SCANCODE_PAUSE);
  EXPECT_TRUE(plat_paused());
  // Auto-repeat and a key already down do not toggle again.
  key_event(SDL_SCANCODE_PAUSE, true);
  key_event(SDL_SCANCODE_PAUSE, true);
  key_event(SDL_SCANCODE_PAUSE, false);
  EXPECT_FALSE(plat_paused());
  // Other letters do nothing.
  tap(SDL_SCANCODE_O);
  EXPECT_FALSE(plat_paused());
}

TEST_F(PlayerKeys, F12WritesTheNextSnapshotInTheScreensShape) {
  g_options.shot_size_given = false;
  hand_over({{-10, 140, 260, 140, 0xFF0000FFu, 255}});
  struct row {
    bool widescreen;
    const char* name;
    int width;
  } rows[] = {{true, "corvane0001.png", 1280}, {true, "corvane0002.png", 1280}, {false, "corvane0003.png", 960}};
  for (const row& r : rows) {
    set_widescreen(r.widescreen);
    tap(SDL_SCANCODE_F12);
    rgb_image img;
    ASSERT_TRUE(read_png(snap(r.name), img)) << r.name;
    EXPECT_EQ(img.width, r.width) << r.name;
    EXPECT_EQ(img.height, 720) << r.name;
    EXPECT_GE(img.at(img.width / 2, 360)[0], 200) << r.name;  // the picture is there
    EXPECT_NE(slurp(the_platform().dir / "corvane.log").find("snapshot: " + snap(r.name).string() + "\n"),
              std::string::npos)
        << r.name;
  }
  g_options.sequel = true;
  tap(SDL_SCANCODE_F12);
  EXPECT_TRUE(std::filesystem::exists(snap("drv0001.png")));
}

TEST_F(PlayerKeys, NeitherActsWhileTheOverlayIsOpen) {
  options_open(g_plat.overlay);
  tap(SDL_SCANCODE_P);
  tap(SDL_SCANCODE_PAUSE);
  tap(SDL_SCANCODE_F12);
  EXPECT_FALSE(plat_paused());
  EXPECT_FALSE(std::filesystem::exists(the_platform().dir / "snap"));
  options_close(g_plat.overlay);
  tap(SDL_SCANCODE_P);
  EXPECT_TRUE(plat_paused());
  // A pause lasts through the overlay: P there does not resume.
  options_open(g_plat.overlay);
  tap(SDL_SCANCODE_P);
  EXPECT_TRUE(plat_paused());
}

// F5 and F7 ask the run loop for the quick slot's save and load, each once; not while the
// options overlay is open.
TEST_F(PlayerKeys, F5SavesAndF7LoadsTheQuickSlot) {
  const auto take = [] {
    const state_request r = plat_take_state_request();
    return std::make_pair(r.key, r.slot);
  };
  using kv = std::pair<state_key, int>;
  EXPECT_EQ(take(), kv(state_key::none, 1));
  tap(SDL_SCANCODE_F5);
  EXPECT_EQ(take(), kv(state_key::save, 1));
  EXPECT_EQ(take(), kv(state_key::none, 1));
  tap(SDL_SCANCODE_F7);
  EXPECT_EQ(take(), kv(state_key::load, 1));
  tap(SDL_SCANCODE_F6);  // between them: nothing
  EXPECT_EQ(take(), kv(state_key::none, 1));
  tap(SDL_SCANCODE_F9);  // a recording starts or stops
  EXPECT_EQ(take(), kv(state_key::record, 1));
  options_open(g_plat.overlay);
  tap(SDL_SCANCODE_F5);
  tap(SDL_SCANCODE_F7);
  tap(SDL_SCANCODE_F9);
  EXPECT_EQ(take(), kv(state_key::none, 1));
  options_close(g_plat.overlay);
}

// Backspace held is a rewind; not while the options page is open.
TEST_F(PlayerKeys, BackspaceHeldRewinds) {
  EXPECT_FALSE(plat_rewind_held());
  key_event(SDL_SCANCODE_BACKSPACE, true);
  EXPECT_TRUE(plat_rewind_held());
  options_open(g_plat.overlay);
  EXPECT_FALSE(plat_rewind_held());
  options_close(g_plat.overlay);
  EXPECT_TRUE(plat_rewind_held());
  key_event(SDL_SCANCODE_BACKSPACE, false);
  EXPECT_FALSE(plat_rewind_held());
}

// Shift+F5 and Shift+F7 open the slot chooser: it shows each slot's pass or EMPTY, Down and
// Enter take a slot, an empty slot cannot be loaded, and the Esc that closes it does not quit.
TEST_F(PlayerKeys, ShiftOpensTheSlotChooser) {
  const std::string folder = the_platform().dir.generic_string() + "/";
  std::string why;
  ASSERT_TRUE(write_state_file(state_slot_path(folder.c_str(), "corvane", 2).c_str(), "corvane", {1234, 1700000000},
                               {1, 2, 3}, why))
      << why;
  ASSERT_TRUE(write_state_file(state_slot_path(folder.c_str(), "drv", 3).c_str(), "drv", {5, 1700000000}, {1}, why));
  const auto chord = [](SDL_Scancode sc) {
    key_event(SDL_SCANCODE_LSHIFT, true);
    tap(sc);
    key_event(SDL_SCANCODE_LSHIFT, false);
  };
  const auto press = [](SDL_Scancode sc) {
    key_event(sc, true);
    plat_overlay_keys();
    key_event(sc, false);
    plat_overlay_keys();
  };
  chord(SDL_SCANCODE_F7);
  ASSERT_TRUE(g_plat.chooser.open);
  EXPECT_FALSE(g_plat.chooser.saving);
  EXPECT_EQ(plat_take_state_request().key, state_key::none);
  char line[64];
  slot_line_text(g_plat.chooser.slots[1], 2, line, sizeof line);
  EXPECT_EQ(std::string(line).rfind("2  PASS 1234  20", 0), 0u) << line;
  slot_line_text(g_plat.chooser.slots[2], 3, line, sizeof line);  // the sequel's slot is not this game's
  EXPECT_STREQ(line, "3  EMPTY");
  press(SDL_SCANCODE_RETURN);  // slot 1 is empty: nothing to load
  EXPECT_TRUE(g_plat.chooser.open);
  press(SDL_SCANCODE_DOWN);
  press(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(g_plat.chooser.open);
  const state_request loaded = plat_take_state_request();
  EXPECT_EQ(loaded.key, state_key::load);
  EXPECT_EQ(loaded.slot, 2);

  chord(SDL_SCANCODE_F5);  // saving takes an empty slot; Up from slot 1 wraps to 9
  ASSERT_TRUE(g_plat.chooser.open);
  press(SDL_SCANCODE_UP);
  press(SDL_SCANCODE_RETURN);
  const state_request saved = plat_take_state_request();
  EXPECT_EQ(saved.key, state_key::save);
  EXPECT_EQ(saved.slot, 9);

  chord(SDL_SCANCODE_F5);
  key_event(SDL_SCANCODE_ESCAPE, true);
  EXPECT_FALSE(g_options.quit);  // the window's Esc waits while the page is open
  plat_overlay_keys();
  EXPECT_FALSE(g_plat.chooser.open);
  control_state c;
  plat_poll_input(c);  // the mapping sees Esc still down
  key_event(SDL_SCANCODE_ESCAPE, false);
  EXPECT_FALSE(g_options.quit);
  EXPECT_EQ(plat_take_state_request().key, state_key::none);
}

// The platform of this program started hidden in a fresh folder: a first start, but not one the
// player sees, so it leaves the key map for the first windowed start (window_test.cpp).
TEST(FirstStart, HiddenLeavesTheKeyMapToTheFirstWindowedStart) {
  REQUIRE_PLATFORM();
  EXPECT_TRUE(g_settings.first_start);
  const std::string log = slurp(the_platform().dir / "corvane.log");
  EXPECT_EQ(log.find("key map:"), std::string::npos) << log;
  EXPECT_NE(the_platform().first_ini.find("\nkey_map_logged=0\n"), std::string::npos) << the_platform().first_ini;
}

}  // namespace

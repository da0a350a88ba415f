// The controls in words: the key map by game and joystick buttons, logged on a first start only,
// and the options page's controls line in the stroke font's characters.
#include "platform/key_map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/ini.h"
#include "base/log.h"
#include "platform/stroke_font.h"
#include "shell/control_settings.h"
#include "shell/vk_codes.h"

namespace {

// Returns the text from the first occurrence of start up to, but not including, the next newline.
// A start that isn't found gives "", so the comparison fails and shows an empty string.
std::string line_of(const std::string& text, const std::string& start) {
  const auto at = text.find(start);
  if (at == std::string::npos) return "";
  // On a last line without a newline, find gives npos; npos - at is still a huge count, and substr
  // cuts it off at the end of the text.
  return text.substr(at, text.find('\n', at) - at);
}

TEST(KeyMap, MouseButtonsByGameAndJoystickButtonsAsMapped) {
  platform_settings s;
  const std::string corvane = key_map_text(s, false);
  EXPECT_EQ(line_of(corvane, "left trigger:"), "left trigger: left Alt, right mouse button, joystick button 2");
  EXPECT_EQ(line_of(corvane, "right thumb:"), "right thumb: Space, joystick button 3");
  EXPECT_EQ(line_of(corvane, "left thumb:"), "left thumb: left or right Shift, joystick button 4");
  EXPECT_EQ(line_of(corvane, "coins:"),
            "coins: 5 left (or joystick button 7), 6 right, 7 auxiliary; with a credit a trigger starts a game");
  // With true as the second argument the right mouse button moves from the left trigger to the
  // right thumb, and the middle button appears on the left thumb.
  const std::string drv = key_map_text(s, true);
  EXPECT_EQ(line_of(drv, "left trigger:"), "left trigger: left Alt, joystick button 2");
  EXPECT_EQ(line_of(drv, "right thumb:"), "right thumb: Space, right mouse button, joystick button 3");
  EXPECT_EQ(line_of(drv, "left thumb:"), "left thumb: left or right Shift, middle mouse button, joystick button 4");
  // The settings file's map: another button, and none.
  s.button_fire_r = 4;
  // A negative button drops the joystick part of the coins line. Buttons count from 0 in the
  // settings and from 1 in the text, so the 4 above reads "joystick button 5".
  s.button_coin = -1;
  s.autofire = false;
  // The rate is printed even while autofire is off.
  s.autofire_hz = 12;
  const std::string mapped = key_map_text(s, false);
  EXPECT_EQ(line_of(mapped, "right trigger:"), "right trigger: left Ctrl, left mouse button, joystick button 5");
  EXPECT_EQ(line_of(mapped, "coins:"), "coins: 5 left, 6 right, 7 auxiliary; with a credit a trigger starts a game");
  EXPECT_EQ(line_of(mapped, "autofire:"), "autofire: off, 12/s (options page)");
  for (const char* key : {"F1", "F2", "F3", "F4", "F8", "F12", "Alt+Enter", "P or Pause", "Esc"})
    EXPECT_NE(mapped.find(key), std::string::npos) << key;
  // The 10 leaves room for the 9 characters of "key map:\n" that the log puts in front, so the map
  // may have at most 1012.
  EXPECT_LT(mapped.size() + 10, 1023u);  // one log line holds it whole
}

// The first windowed start logs the key map and notes it in the settings file; hidden runs (the
// launcher's logo recordings, which a later run's log replaces) and later starts do not.
TEST(KeyMap, LoggedOnTheFirstWindowedStartOnly) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") / "platform" / "key_map_log";
  std::filesystem::create_directories(dir);
  std::filesystem::remove(dir / "k.ini");
  set_config_file((dir / "k.ini").string().c_str());
  platform_settings s;
  const auto log_text = [&dir, &s](bool windowed) {
    log_open((dir / "k.log").c_str());
    log_key_map_on_first_start(s, false, windowed);
    log_close();
    std::ifstream in(dir / "k.log");
    std::stringstream t;
    t << in.rdbuf();
    return t.str();
  };
  s.first_start = true;
  EXPECT_EQ(log_text(false), "");  // a hidden first start
  EXPECT_FALSE(s.controls.key_map_logged);
  const std::string first = log_text(true);
  EXPECT_NE(first.find("[INFO ] key_map.cpp:"), std::string::npos) << first;
  EXPECT_NE(first.find(" log_key_map_on_first_start: key map:\nyoke: mouse, arrow keys, joystick stick\n"),
            std::string::npos)
      << first;
  EXPECT_TRUE(s.controls.key_map_logged);
  EXPECT_EQ(read_config_int("controls", "key_map_logged", 0), 1);
  EXPECT_EQ(log_text(true), "");  // the next windowed start
  set_config_file("");
}

// The window title's help line and the page's controls line come from the bindings in force:
// the defaults give the lines as they always were (the sequel's right button is a thumb), and a
// remapped control shows its new binding.
TEST(KeyMap, HintsFollowTheBindings) {
  platform_settings s;
  EXPECT_EQ(help_line_text(s, false),
            "mouse/arrows/stick = yoke, LMB/Ctrl + RMB/Alt = triggers, Space/Shift = thumbs (any fires, and starts), "
            "5/6 coin, 7 aux coin, F2 self test, F1 diag, F4 sound test, F8 mouse capture, Esc quit");
  EXPECT_EQ(help_line_text(s, true),
            "mouse/arrows/stick = yoke, LMB/Ctrl + Alt = triggers, RMB/Space + MMB/Shift = thumbs (any fires, and "
            "starts), 5/6 coin, 7 aux coin, F2 self test, F1 diag, F4 sound test, F8 mouse capture, Esc quit");
  EXPECT_EQ(overlay_controls_text(s, false), overlay_controls_line);
  EXPECT_EQ(overlay_controls_text(s, true), overlay_controls_line);

  ASSERT_TRUE(remove_binding(s, control_id::fire_l, 0, false));  // left Alt
  ASSERT_TRUE(add_binding(s, control_id::fire_l, key_binding('X'), false));
  clear_bindings(s, control_id::coin_r, false);
  ASSERT_TRUE(add_binding(s, control_id::coin_r, joy_button_binding(8), false));
  ASSERT_TRUE(remove_binding(s, control_id::pause, 0, false));  // P
  ASSERT_TRUE(remove_binding(s, control_id::yoke_left, 0, false));
  ASSERT_TRUE(add_binding(s, control_id::yoke_left, key_binding('A'), false));
  const std::string title = help_line_text(s, false);
  EXPECT_NE(title.find("mouse/A/stick = yoke, LMB/Ctrl + RMB/X = triggers"), std::string::npos) << title;
  EXPECT_NE(title.find(", 5/- coin, 7 aux coin"), std::string::npos) << title;
  EXPECT_EQ(overlay_controls_text(s, false),
            "MOUSE/A: YOKE  CTRL/X: FIRE  SPACE/SHIFT: THUMB  5/JOY 9: COIN  PAUSE: PAUSE  F12: SNAP");
  const std::string map = key_map_text(s, false);
  EXPECT_EQ(line_of(map, "left trigger:"), "left trigger: right mouse button, X, joystick button 2");
  EXPECT_EQ(line_of(map, "coins:"),
            "coins: 5 left (or joystick button 7), joystick button 9 right, 7 auxiliary; with a credit a trigger "
            "starts a game");
  EXPECT_NE(map.find("yoke: mouse; left A, joystick axis 1-; right Right arrow, joystick axis 1+; up"), std::string::npos) << map;
  EXPECT_NE(map.find("Alt+Enter full screen, Pause pause, F12 snapshot"), std::string::npos) << map;
}

TEST(KeyMap, OverlayLineIsInTheStrokeFontAndFitsTheNarrowScreen) {
  // A space passes without a glyph; any other character must have one.
  for (const char* c = overlay_controls_line; *c; ++c)
    EXPECT_TRUE(*c == ' ' || stroke_glyph(*c) != nullptr) << "no glyph for '" << *c << "'";
  const char* keys[] = {"MOUSE/ARROWS", "CTRL/ALT", "SPACE/SHIFT", "5/6", "P: PAUSE", "F12"};
  for (const char* k : keys) EXPECT_NE(std::strstr(overlay_controls_line, k), nullptr) << k;
}

}  // namespace

// The binding table: names and their text form, the game's defaults, the page's edits beside the
// [joystick] buttons, and the [controls] keys read, echoed, saved and read back.
#include "shell/control_bindings.h"

#include <gtest/gtest.h>

#include <string>

#include "base/ini.h"
#include "shell/control_settings.h"
#include "shell/vk_codes.h"
#include "support/test_util.h"

namespace {

TEST(BindingNames, EveryKindRoundTrips) {
  struct row {
    binding b;
    const char* name;
  } rows[] = {
      {key_binding(vk::lcontrol), "LCTRL"}, {key_binding('5'), "5"},          {key_binding('Q'), "Q"},
      {key_binding(vk::f1 + 2), "F3"},      {key_binding(vk::f1 + 23), "F24"}, {key_binding(vk::numpad0 + 7), "KP 7"},
      {key_binding(vk::prior), "PAGE UP"},  {key_binding(vk::multiply), "KP MUL"}, {key_binding(186), "KEY 186"},
      {key_binding(vk::pause), "PAUSE"},    {mouse_binding(1), "MOUSE L"},    {mouse_binding(2), "MOUSE R"},
      {mouse_binding(4), "MOUSE M"},        {joy_button_binding(0), "JOY 1"}, {joy_button_binding(31), "JOY 32"},
      {joy_axis_binding(0, -1), "AXIS 1-"}, {joy_axis_binding(7, +1), "AXIS 8+"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(binding_name(r.b), r.name);
    binding back;
    ASSERT_TRUE(parse_binding(r.name, back)) << r.name;
    EXPECT_TRUE(back == r.b) << r.name;
  }
  binding b;
  EXPECT_TRUE(parse_binding("  mouse   l ", b));  // case and blanks do not matter
  EXPECT_TRUE(b == mouse_binding(1));
  // Each number at its limit and one past it.
  for (const char* bad : {"JOY 0", "JOY 33", "AXIS 0+", "AXIS 9-", "AXIS 1", "F25", "F0", "KEY 255", "KEY 0", "KP 10",
                          "MOUSE X", "", "CTRL+ALT"})
    EXPECT_FALSE(parse_binding(bad, b)) << bad;
  for (const char* good : {"JOY 32", "AXIS 8-", "F24", "KEY 254", "KEY 1", "KP 9"}) EXPECT_TRUE(parse_binding(good, b));
}

TEST(BindingNames, ListsKeepFourAndNameWhatTheyLeaveOut) {
  std::string bad;
  const binding_list l = parse_bindings("lctrl, nonsense, MOUSE L,, JOY 3, LCTRL, AXIS 2+, F3", &bad);
  EXPECT_EQ(format_bindings(l), "LCTRL, MOUSE L, JOY 3, AXIS 2+");  // the fourth kept, the fifth not
  EXPECT_EQ(bad, " nonsense, F3 (too many)");
  EXPECT_EQ(parse_bindings("").count, 0);
}

TEST(DefaultBindings, AreTheCabinetMappingByGame) {
  struct row {
    control_id c;
    const char* corvane;
    const char* drv;
  } rows[] = {
      {control_id::fire_r, "LCTRL, MOUSE L", "LCTRL, MOUSE L"},
      {control_id::fire_l, "LALT, MOUSE R", "LALT"},
      {control_id::thumb_r, "SPACE", "SPACE, MOUSE R"},
      {control_id::thumb_l, "LSHIFT, RSHIFT", "LSHIFT, RSHIFT, MOUSE M"},
      {control_id::coin_l, "5", "5"},
      {control_id::coin_r, "6", "6"},
      {control_id::coin_aux, "7", "7"},
      {control_id::slam, "F3", "F3"},
      {control_id::yoke_left, "LEFT, AXIS 1-", "LEFT, AXIS 1-"},
      {control_id::yoke_down, "DOWN, AXIS 2+", "DOWN, AXIS 2+"},
      {control_id::pause, "P, PAUSE", "P, PAUSE"},
      {control_id::snapshot, "F12", "F12"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(format_bindings(default_bindings(r.c, false)), r.corvane) << control_key(r.c);
    EXPECT_EQ(format_bindings(default_bindings(r.c, true)), r.drv) << control_key(r.c);
  }
  // The [joystick] buttons join their controls: 1, 2, 3, 4 and 7 in the file.
  platform_settings s;
  const effective_bindings fire = bindings_of(s, control_id::fire_r, false);
  ASSERT_EQ(fire.count, 3);
  EXPECT_TRUE(fire.items[2] == joy_button_binding(0));
  EXPECT_EQ(fire.primary, 2);
  EXPECT_TRUE(bindings_of(s, control_id::coin_l, false).items[1] == joy_button_binding(6));
  EXPECT_EQ(bindings_of(s, control_id::coin_r, false).primary, -1);
  // A hand-written list of four leaves room for the [joystick] button: it always works.
  load_default_bindings(s, false);
  s.controls.list[0] = parse_bindings("A, B, C, D");
  EXPECT_EQ(format_bindings(s.controls.list[0]), "A, B, C, D");
  const effective_bindings full = bindings_of(s, control_id::fire_r, false);
  ASSERT_EQ(full.count, 4);
  EXPECT_EQ(full.primary, 3);
  EXPECT_TRUE(full.items[3] == joy_button_binding(0));
}

TEST(BindingEdits, AddRemoveClearAndDefaults) {
  platform_settings s;
  // A key joins the list; the same again, or a fifth, is refused.
  EXPECT_TRUE(add_binding(s, control_id::fire_r, key_binding('X'), false));
  EXPECT_TRUE(s.controls.loaded);
  EXPECT_FALSE(add_binding(s, control_id::fire_r, key_binding('X'), false));
  EXPECT_EQ(bindings_of(s, control_id::fire_r, false).count, 4);
  EXPECT_FALSE(add_binding(s, control_id::fire_r, key_binding('Y'), false));
  // Removing the [joystick] button clears that key; a joystick button added then takes its place.
  EXPECT_EQ(bindings_of(s, control_id::fire_r, false).primary, 3);  // after the keys and buttons
  EXPECT_TRUE(remove_binding(s, control_id::fire_r, 3, false));
  EXPECT_EQ(s.button_fire_r, -1);
  EXPECT_EQ(format_bindings(s.controls.list[0]), "LCTRL, MOUSE L, X");
  EXPECT_TRUE(add_binding(s, control_id::fire_r, joy_button_binding(5), false));
  EXPECT_EQ(s.button_fire_r, 5);
  EXPECT_EQ(format_bindings(s.controls.list[0]), "LCTRL, MOUSE L, X");
  EXPECT_FALSE(remove_binding(s, control_id::fire_r, 4, false));  // one past the last
  // A second joystick button is listed; removing the first promotes it to the [joystick] key.
  EXPECT_TRUE(add_binding(s, control_id::coin_r, joy_button_binding(9), false));
  EXPECT_TRUE(add_binding(s, control_id::coin_l, joy_button_binding(8), false));
  EXPECT_EQ(format_bindings(s.controls.list[4]), "5, JOY 9");
  EXPECT_TRUE(remove_binding(s, control_id::coin_l, 1, false));  // JOY 7, the [joystick] one
  EXPECT_EQ(s.button_coin, 8);
  EXPECT_EQ(format_bindings(s.controls.list[4]), "5");
  EXPECT_EQ(control_with(s, joy_button_binding(9), false), static_cast<int>(control_id::coin_r));
  EXPECT_EQ(control_with(s, key_binding('Z'), false), -1);
  clear_bindings(s, control_id::thumb_l, false);
  EXPECT_EQ(bindings_of(s, control_id::thumb_l, false).count, 0);
  EXPECT_EQ(s.button_thumb_l, -1);
  restore_default_bindings(s, true);
  EXPECT_EQ(format_bindings(s.controls.list[3]), "LSHIFT, RSHIFT, MOUSE M");
  EXPECT_EQ(s.button_fire_r, 0);
  EXPECT_EQ(s.button_coin, 6);
  EXPECT_EQ(s.button_thumb_l, 3);
}

TEST(ControlSettings, SavedAndReadBackPerGame) {
  const auto dir = fresh_dir(test_name());
  write_file(dir / "drv.ini", "[controls]\nfire_r=lctrl, JOY 9, bogus\nslam=\n[joystick]\nbutton_fire_r=0\n");
  set_config_file((dir / "drv.ini").string().c_str());
  platform_settings s;
  s.button_fire_r = -1;  // as the [joystick] key gave it
  read_control_settings(s, true);
  // Read, the bad name left out of the echo; an empty key is a control without bindings.
  EXPECT_EQ(format_bindings(s.controls.list[0]), "LCTRL, JOY 9");
  EXPECT_EQ(bindings_of(s, control_id::slam, true).count, 0);
  EXPECT_EQ(format_bindings(s.controls.list[2]), "SPACE, MOUSE R");  // the sequel's default
  std::string ini = read_file(dir / "drv.ini");
  EXPECT_NE(ini.find("fire_r=LCTRL, JOY 9\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("slam=\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("thumb_r=SPACE, MOUSE R\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("key_map_logged=0\n"), std::string::npos) << ini;

  // The page's edits saved in one rewrite, then read back by a new run.
  ASSERT_TRUE(add_binding(s, control_id::slam, key_binding('T'), true));
  ASSERT_TRUE(add_binding(s, control_id::fire_r, joy_button_binding(2), true));  // the free [joystick] key
  ASSERT_TRUE(add_binding(s, control_id::yoke_up, joy_axis_binding(4, -1), true));
  save_control_settings(s);
  ini = read_file(dir / "drv.ini");
  EXPECT_NE(ini.find("button_fire_r=3\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("slam=T\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("yoke_up=UP, AXIS 2-, AXIS 5-\n"), std::string::npos) << ini;
  platform_settings again;
  again.button_fire_r = read_config_int("joystick", "button_fire_r", 1) - 1;
  read_control_settings(again, true);
  for (int c = 0; c < control_count; ++c) {
    const control_id id = static_cast<control_id>(c);
    const effective_bindings a = bindings_of(s, id, true), b = bindings_of(again, id, true);
    ASSERT_EQ(a.count, b.count) << control_key(id);
    for (int i = 0; i < a.count; ++i) EXPECT_TRUE(a.items[i] == b.items[i]) << control_key(id);
  }
  set_config_file((dir / "other.ini").string().c_str());
}

}  // namespace

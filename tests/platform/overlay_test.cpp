// The options overlay: presets, entries, key repeat, saving, the page drawing; the stroke font;
// viewport and line metrics.
#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>

#include "base/ini.h"
#include "platform/options_overlay.h"
#include "platform/raw_input.h"
#include "platform/stroke_font.h"
#include "platform/sys_gl.h"
#include "platform_fixture.h"
#include "render/vector_draw.h"
#include "shell/control_settings.h"

namespace {

// Drives the overlay at two levels. The fixture tests set bytes in g_plat.raw.key_state and run
// plat_overlay_keys_at with a chosen time, so the live settings and the INI file follow; the
// OverlayChanges tests call options_adjust and options_handle_keys on local objects and check the
// result they report. Keys count by their change since the previous pass, so a press needs a
// release before the next one. The drawing tests collect lines after beam_reset and either inspect
// beam_state() or flush them and read pixels back.
struct Overlay : ::testing::Test {
  void SetUp() override {
    REQUIRE_PLATFORM();
    RawInput_ReleaseKeys(g_plat.raw);
    std::memset(g_plat.overlay.previous_keys, 0, sizeof g_plat.overlay.previous_keys);
    g_plat.overlay = overlay_state{};
    options_open(g_plat.overlay);
  }
  void TearDown() override {
    RawInput_ReleaseKeys(g_plat.raw);
    // Clearing the flag saves nothing and resets no settings: what a test changed in g_settings
    // stays unless the test puts it back.
    g_plat.overlay.open = false;
    set_widescreen(false);
  }
  std::string value(int entry) {
    char text[64];
    // Formats the entry afresh from the live state; the fullscreen argument comes from the window,
    // not from g_settings.
    overlay_value_text(g_plat.overlay, g_settings, plat_is_fullscreen(), entry, text, sizeof text);
    return text;
  }
  // Presses (and keeps) a key, then lets the overlay see it at time t.
  void press(int code, double t) {
    // 0x80 marks a key as down and 0 as up, the same convention as the key array in
    // KeyPassesCloseLatchAndMerge.
    g_plat.raw.key_state[code] = 0x80;
    plat_overlay_keys_at(t);
  }
  void release(int code, double t) {
    g_plat.raw.key_state[code] = 0;
    plat_overlay_keys_at(t);
  }
  void tap(int code, double t) {
    // Both passes carry the same time, so a tap never lasts long enough to repeat, and several
    // taps may share one t.
    press(code, t);
    release(code, t);
  }
};

TEST_F(Overlay, PresetsCycleFromCustom) {
  EXPECT_EQ(value(0), "CUSTOM");
  tap(vk::right, 0);
  EXPECT_EQ(value(0), "ARCADE 1983");
  EXPECT_FALSE(g_settings.widescreen);
  EXPECT_FLOAT_EQ(g_settings.brightness, 1.6f);
  EXPECT_FALSE(g_settings.autofire);
  tap(vk::right, 1000);
  EXPECT_EQ(value(0), "MODERN PC");
  EXPECT_TRUE(g_settings.widescreen);
  EXPECT_FLOAT_EQ(g_settings.phosphor_ms, 12.0f);
  EXPECT_TRUE(g_settings.present_monitor);
  EXPECT_FLOAT_EQ(g_settings.autofire_hz, 10.0f);
  tap(vk::right, 2000);
  EXPECT_EQ(value(0), "ARCADE 1983");
  // -1 is the custom state. Right entered the list from it at ARCADE 1983; Left enters at the
  // other end, MODERN PC.
  g_plat.overlay.preset = -1;
  tap(vk::left, 3000);
  EXPECT_EQ(value(0), "MODERN PC");
  // The sequel option changes the name shown for the arcade preset, so one step left of MODERN PC
  // now reads ARCADE 1985.
  g_options.sequel = true;
  tap(vk::left, 4000);
  EXPECT_EQ(value(0), "ARCADE 1985");
  g_options.sequel = false;
  // Changing BRIGHTNESS makes it custom again; the other preset values stay.
  tap(vk::down, 5000);
  // With the Down before the loop this makes seven steps, from entry 0 to entry 7.
  for (int i = 0; i < 6; ++i) tap(vk::down, 5000);
  ASSERT_EQ(g_plat.overlay.selection, 7);
  // One step adds 0.1 to the preset's brightness: 1.6 becomes 1.7.
  tap(vk::right, 5000);
  EXPECT_EQ(value(0), "CUSTOM");
  EXPECT_FLOAT_EQ(g_settings.brightness, 1.7f);
  EXPECT_FALSE(g_settings.widescreen);
}

TEST_F(Overlay, HeldRightRepeatsOnValuesOnly) {
  // Starting from 0 makes the steps countable: each change adds 2 ms.
  g_settings.phosphor_ms = 0;
  g_plat.overlay.selection = 5;  // PHOSPHOR
  press(vk::right, 1000);
  EXPECT_EQ(value(5), "2 MS");
  // The first repeat is due 350 ms after the press: at 1349 nothing happens, at 1350 the value
  // moves.
  plat_overlay_keys_at(1349);
  EXPECT_EQ(value(5), "2 MS");
  plat_overlay_keys_at(1350);
  EXPECT_EQ(value(5), "4 MS");
  // The value is 4 at this point and each pass 60 ms later adds 2, so (60 - 4) / 2 = 28 passes
  // reach 60, at t = 3030.
  double t = 1350;
  while (g_settings.phosphor_ms < 60 && t < 5000) plat_overlay_keys_at(t += 60);
  EXPECT_DOUBLE_EQ(t, 1350 + 28 * 60);  // 60 reached 2.03 s after the press
  // One more repeat falls due here, but 60 is the upper limit and the value stays.
  plat_overlay_keys_at(t + 60);
  EXPECT_EQ(value(5), "60 MS");
  release(vk::right, t + 100);
  // A toggle does not repeat.
  g_plat.overlay.selection = 8;
  const bool autofire = g_settings.autofire;
  press(vk::right, 10000);
  // With the timing above, a repeating toggle would fire 11 more times, from 10360 to 10960.
  // Together with the press that makes 12 flips, which would bring autofire back to its old value
  // and fail the check below.
  for (double u = 10000; u < 11000; u += 60) plat_overlay_keys_at(u);
  EXPECT_NE(g_settings.autofire, autofire);
  release(vk::right, 11000);
}

TEST_F(Overlay, SelectionWrapsAndEnterActs) {
  tap(vk::up, 0);
  EXPECT_EQ(g_plat.overlay.selection, overlay_play);
  tap(vk::down, 0);
  EXPECT_EQ(g_plat.overlay.selection, 0);
  g_plat.overlay.selection = 3;  // VSYNC: Enter toggles like Right (refused under Xvfb: stays OFF)
  tap(vk::enter, 0);
  EXPECT_EQ(value(3), g_settings.vsync ? "ON" : "OFF");
  g_plat.overlay.selection = overlay_play;
  tap(vk::enter, 0);
  EXPECT_FALSE(g_plat.overlay.open);
  // F1 opens it again on PRESET.
  tap(vk::f1, 0);
  EXPECT_TRUE(g_plat.overlay.open);
  EXPECT_EQ(g_plat.overlay.selection, 0);
  tap(vk::f1, 0);
  EXPECT_FALSE(g_plat.overlay.open);
}

TEST_F(Overlay, SaveWritesTheEditedKeysInPlace) {
  g_plat.overlay.selection = 10;  // MOUSE
  tap(vk::right, 0);
  EXPECT_EQ(value(10), "0.30");
  // The fallback is 0, which differs from the 0.30 just set, so a key missing from the file fails
  // the comparison.
  EXPECT_FLOAT_EQ(read_config_float("input", "mouse_sensitivity", 0), g_settings.mouse_sensitivity);
  g_plat.overlay.selection = 6;  // LINE WIDTH
  // 5.0 is the upper limit: Right leaves it alone, and Left then takes one step of 0.2 down to
  // 4.8.
  g_settings.linewidth = 5.0f;
  tap(vk::right, 0);
  EXPECT_EQ(value(6), "5.0");
  tap(vk::left, 1000);
  EXPECT_EQ(value(6), "4.8");
  EXPECT_FLOAT_EQ(read_config_float("vector", "linewidth", 0), 4.8f);
  // Saving rewrites keys where they stand: the first start's order is kept.
  std::istringstream in(slurp(the_platform().dir / "corvane.ini"));
  // Collects the key names in file order. A line without '=' goes in whole, because find gives
  // npos and substr then takes everything; a section header between the four keys would therefore
  // break the match.
  std::string line, keys;
  while (std::getline(in, line))
    if (!line.empty()) keys += line.substr(0, line.find('=')) + " ";
  EXPECT_NE(keys.find("phosphor_ms brightness linewidth line_smoothing"), std::string::npos) << keys;
  g_settings.linewidth = 2.0f;
  g_settings.mouse_sensitivity = 0.25f;
  // Later tests in this process share the INI file, so the restored values are written as well as
  // set.
  options_save(g_settings);
}

TEST_F(Overlay, EveryChangeRewritesTheFileOnce) {
  const std::filesystem::path ini = the_platform().dir / "corvane.ini";
  rewrite_counter rewrites(ini);
  ASSERT_TRUE(rewrites.ok());
  const float brightness = g_settings.brightness;
  g_plat.overlay.selection = 7;  // BRIGHTNESS
  press(vk::right, 1000);
  EXPECT_EQ(rewrites.count(), 1);
  plat_overlay_keys_at(1350);  // the held key repeats: one more change
  EXPECT_EQ(rewrites.count(), 2);
  release(vk::right, 1400);
  EXPECT_EQ(rewrites.count(), 2);  // no change, no write
  EXPECT_FLOAT_EQ(read_config_float("vector", "brightness", 0), g_settings.brightness);
  g_plat.overlay.selection = overlay_play;
  tap(vk::enter, 2000);  // PLAY closes and saves
  EXPECT_FALSE(g_plat.overlay.open);
  EXPECT_EQ(rewrites.count(), 3);
  g_settings.brightness = brightness;
  options_save(g_settings);
}

// Flattens the result into one string, so a single comparison covers the eight values and a
// mismatch prints them together.
std::string result_text(const overlay_result& r) {
  char t[160];
  std::snprintf(t, sizeof t, "fullscreen %d widescreen %d vsync_on %d vsync %d lines %d closed %d esc %d save %d",
                r.fullscreen_toggles, r.widescreen_changed, r.vsync_on, r.vsync_toggles, r.line_width_changed, r.closed,
                r.esc_latched, r.save);
  return t;
}

TEST(OverlayChanges, ReportWhatTheWindowAndTheFileNeed) {
  struct row {
    int entry, direction;
    const char* expected;
  } rows[] = {
      {0, +1, "fullscreen 0 widescreen 1 vsync_on 1 vsync 0 lines 1 closed 0 esc 0 save 1"},
      {1, +1, "fullscreen 1 widescreen 0 vsync_on 0 vsync 0 lines 0 closed 0 esc 0 save 1"},
      {2, -1, "fullscreen 0 widescreen 1 vsync_on 0 vsync 0 lines 0 closed 0 esc 0 save 1"},
      {3, +1, "fullscreen 0 widescreen 0 vsync_on 0 vsync 1 lines 0 closed 0 esc 0 save 1"},
      {4, +1, "fullscreen 0 widescreen 0 vsync_on 0 vsync 0 lines 0 closed 0 esc 0 save 1"},
      {6, -1, "fullscreen 0 widescreen 0 vsync_on 0 vsync 0 lines 1 closed 0 esc 0 save 1"},
      {overlay_play, +1, "fullscreen 0 widescreen 0 vsync_on 0 vsync 0 lines 0 closed 0 esc 0 save 0"},
  };
  for (const row& r : rows) {
    overlay_state o;
    platform_settings s;
    o.selection = r.entry;
    EXPECT_EQ(result_text(options_adjust(o, s, r.direction)), r.expected) << "entry " << r.entry;
    EXPECT_FALSE(s.fullscreen) << "entry " << r.entry;  // the caller sets it from the window
    EXPECT_EQ(s.vsync, 0) << "entry " << r.entry;       // the caller sets the mode obtained
    EXPECT_EQ(o.preset, r.entry == 0 ? 0 : -1) << "entry " << r.entry;
  }
  overlay_state o;
  platform_settings s;
  o.selection = 2;
  options_adjust(o, s, +1);
  EXPECT_FALSE(s.widescreen);  // SCREEN flips the setting; the caller applies it
}

TEST(OverlayChanges, KeyPassesCloseLatchAndMerge) {
  uint8_t keys[256] = {};
  overlay_state o;
  platform_settings s;
  auto pass = [&](std::initializer_list<int> down, double t) {
    std::memset(keys, 0, sizeof keys);
    for (int c : down) keys[c] = 0x80;
    return result_text(options_handle_keys(o, s, keys, t));
  };
  const std::string nothing = "fullscreen 0 widescreen 0 vsync_on 0 vsync 0 lines 0 closed 0 esc 0 save 0";
  EXPECT_EQ(pass({vk::f1}, 0), nothing);
  EXPECT_TRUE(o.open);
  EXPECT_EQ(pass({}, 0), nothing);
  EXPECT_EQ(pass({vk::escape}, 0), "fullscreen 0 widescreen 0 vsync_on 0 vsync 0 lines 0 closed 1 esc 1 save 1");
  EXPECT_FALSE(o.open);
  pass({}, 0);
  pass({vk::f1}, 0);
  EXPECT_EQ(pass({}, 0), nothing);
  EXPECT_EQ(pass({vk::f1}, 0), "fullscreen 0 widescreen 0 vsync_on 0 vsync 0 lines 0 closed 1 esc 0 save 1");
  // Right and Enter in one pass on VSYNC: two toggles, applied in turn by the caller.
  pass({}, 0);
  pass({vk::f1}, 0);
  pass({}, 0);
  o.selection = 3;
  EXPECT_EQ(pass({vk::right, vk::enter}, 0),
            "fullscreen 0 widescreen 0 vsync_on 0 vsync 2 lines 0 closed 0 esc 0 save 1");
  // Enter on PLAY closes and saves.
  pass({}, 0);
  o.selection = overlay_play;
  EXPECT_EQ(pass({vk::enter}, 0), "fullscreen 0 widescreen 0 vsync_on 0 vsync 0 lines 0 closed 1 esc 0 save 1");
}

TEST(OverlayFont, AdvancesAndGlyphExtents) {
  beam_reset();
  stroke_text(0, 0, 1, 0xFF0000FFu, "A B");
  const auto& lines = beam_state().lines;
  ASSERT_GT(lines.count, 0);
  float a_max = 0, b_min = 1e9f;
  int a_lines = 0;
  for (int i = 0; i < lines.count; ++i) {
    const line_instance& l = lines.items[i];
    // At scale 1 a character advances 6 units: A starts at 0, the space at 6 and B at 12, so a
    // line starting below 6 belongs to A.
    if (std::min(l.x0, l.x1) < 6) {
      a_max = std::max({a_max, l.x0, l.x1});
      ++a_lines;
      EXPECT_FLOAT_EQ(l.half, 0.22f);
    } else {
      b_min = std::min({b_min, l.x0, l.x1});
    }
  }
  // The first run of five points gives four lines and the second run of two points gives one. The
  // first digit of a point is x, hence the largest x of 4.
  EXPECT_EQ(a_lines, 5);  // "00 04 26 44 40 , 02 42"
  EXPECT_FLOAT_EQ(a_max, 4.0f);
  EXPECT_FLOAT_EQ(b_min, 12.0f);
  beam_reset();
  stroke_text(0, 0, 1, 0xFF0000FFu, "a");
  EXPECT_EQ(beam_state().lines.count, 0);
  stroke_text(0, 0, 2, 0xFF0000FFu, "a1");  // the lower-case letter still advances
  ASSERT_GT(beam_state().lines.count, 0);
  // At scale 2 the undrawn letter advances 2 x 6 = 12, and the leftmost point of the first stroke
  // of "1" lies 1 unit in, scaled to 2.
  EXPECT_FLOAT_EQ(std::min(beam_state().lines.items[0].x0, beam_state().lines.items[0].x1), 12.0f + 2.0f);
  EXPECT_EQ(stroke_glyph('%') != nullptr, true);
  EXPECT_EQ(stroke_glyph('?'), nullptr);
}

TEST_F(Overlay, PageIsDrawnInPlaceOfThePicture) {
  // The page drawn off-screen the way plat_present draws it.
  set_widescreen(false);
  GLuint fbo = 0, rbo = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &rbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, rbo);
  // Reading from a renderbuffer gives defined pixels although the window is never shown.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 960, 720);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbo);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, 960, 720);
  // The target is 960 pixels wide whatever the window's size, so the width is passed in. The
  // viewport and the metrics are set back to the window's after the pixels are read.
  update_line_metrics(960);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  beam_reset();
  options_draw(g_plat.overlay, g_settings, g_plat.win.fullscreen);
  beam_flush(g_plat.screen.projection);
  std::vector<uint8_t> px(960 * 720 * 3);
  // Rows must follow each other without padding, because the index below assumes 960 x 3 = 2880
  // bytes a row.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 960, 720, GL_RGB, GL_UNSIGNED_BYTE, px.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &rbo);
  glDeleteFramebuffers(1, &fbo);
  SetGLViewport(g_plat.gl, g_plat.win.client_w, g_plat.win.client_h, g_plat.screen.logical_width, 720);
  update_line_metrics();
  // Count lit pixels by colour in bands (rows counted from the bottom, 1.2 pixels per unit).
  auto count = [&](int y0, int y1, auto pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 960; ++x) {
        const uint8_t* p = &px[(static_cast<size_t>(y) * 960 + x) * 3];
        if (pred(p[0], p[1], p[2])) ++n;
      }
    return n;
  };
  auto reddish = [](int r, int g, int b) { return r > 150 && g < 90 && b < 90; };
  // Green above 150 here and below 90 in reddish means that no pixel can count as both.
  auto yellowish = [](int r, int g, int b) { return r > 150 && g > 150 && b < 120; };
  // "OPTIONS" in red at logical y 232..268: rows 638..682.
  EXPECT_GT(count(638, 684, reddish), 200);
  // The selected PRESET row (y 135) in yellow: rows 522..552.
  EXPECT_GT(count(520, 552, yellowish), 100);
  // PLAY is not selected: no yellow around y -211.
  EXPECT_EQ(count(100, 140, yellowish), 0);
  EXPECT_EQ(count(0, 720, [](int r, int g, int b) { return r + g + b > 0; }) > 0, true);
}

// The keyboard's way through the CONTROLS page: Tab (or CONTROLS beside PLAY) opens it, a key
// is captured for the left trigger and saved, Esc goes back, and the game then reads that key.
TEST_F(Overlay, ControlsPageRemapsAKeyThatReachesTheGame) {
  tap(vk::up, 0);  // PLAY
  tap(vk::right, 0);
  EXPECT_TRUE(g_plat.overlay.controls_button);
  tap(vk::left, 0);
  EXPECT_FALSE(g_plat.overlay.controls_button);
  tap(vk::tab, 0);
  ASSERT_TRUE(g_plat.overlay.controls.open);
  tap(vk::down, 0);  // LEFT TRIGGER, on ADD
  press(vk::enter, 10);
  EXPECT_EQ(g_plat.overlay.controls.mode, page_mode::capture);
  release(vk::enter, 20);
  press('K', 30);
  release('K', 40);
  EXPECT_STREQ(g_plat.overlay.controls.message, "K ADDED TO LEFT TRIGGER");
  EXPECT_NE(slurp(the_platform().dir / "corvane.ini").find("\nfire_l=LALT, MOUSE R, K\n"), std::string::npos);
  // The page drawn: its title in red where OPTIONS stands, the CONTROLS page's rows.
  beam_reset();
  options_draw(g_plat.overlay, g_settings, g_plat.win.fullscreen);
  EXPECT_GT(beam_state().lines.count, 300);
  // Esc leaves the page but not the overlay, and does not end the run.
  tap(vk::escape, 50);
  EXPECT_FALSE(g_plat.overlay.controls.open);
  EXPECT_TRUE(g_plat.overlay.open);
  EXPECT_FALSE(g_options.quit);
  tap(vk::left, 60);  // CONTROLS to PLAY
  tap(vk::enter, 70);
  EXPECT_FALSE(g_plat.overlay.open);
  g_options.hidden = false;
  g_plat.win.active = true;
  g_settings.autofire = false;
  g_plat.raw.key_state['K'] = 0x80;
  control_state cs{};
  poll_input_at(cs, 1000);
  EXPECT_EQ(cs.firel, 1);
  g_plat.raw.key_state['K'] = 0;
  g_options.hidden = true;
  restore_default_bindings(g_settings, false);
  save_control_settings(g_settings);
}

// Every text the CONTROLS page can show is in the stroke font.
TEST(ControlsPageFont, EveryNameAndTextHasItsGlyphs) {
  std::vector<std::string> texts = {"PRESS A KEY, BUTTON OR AXIS...", "CONTROLS", "DEFAULTS", "BACK", "+ ADD",
                                    "CLEAR", "NONE", "> MOVE <", "ESC: CANCEL", "LEFT/RIGHT: CHOOSE   ENTER: CONFIRM",
                                    "ENTER: ADD/REMOVE/CLEAR   DEL: REMOVE   ESC: BACK   F1: CLOSE",
                                    "NOTHING PRESSED: CANCELLED", "HAS 4 BINDINGS: REMOVE ONE FIRST"};
  for (int c = 0; c < control_count; ++c) texts.push_back(control_label(static_cast<control_id>(c)));
  for (int code = 1; code < 255; ++code) texts.push_back(binding_name(key_binding(code)));
  for (int bit : {1, 2, 4}) texts.push_back(binding_name(mouse_binding(bit)));
  for (int b = 0; b < 32; ++b) texts.push_back(binding_name(joy_button_binding(b)));
  for (int a = 0; a < max_joystick_axes; ++a) texts.push_back(binding_name(joy_axis_binding(a, -1)));
  for (const std::string& text : texts)
    for (char ch : text) EXPECT_TRUE(ch == ' ' || stroke_glyph(ch) != nullptr) << "'" << ch << "' in " << text;
  EXPECT_EQ(launcher_glyph(','), nullptr);  // the launcher's table stays as it was
}

// The controls line lies between PLAY and the key help, centred, inside the 4:3 screen.
TEST_F(Overlay, ControlsLineUnderTheEntries) {
  for (const bool wide : {false, true}) {
    set_widescreen(wide);
    beam_reset();
    options_draw(g_plat.overlay, g_settings, g_plat.win.fullscreen);
    const auto& lines = beam_state().lines;
    float left = 1e9f, right = -1e9f;
    int n = 0;
    for (int i = 0; i < lines.count; ++i) {
      const line_instance& l = lines.items[i];
      const float low = std::min(l.y0, l.y1), high = std::max(l.y0, l.y1);
      // Between the bottom of PLAY (-211) and the top of the key help (-285 + 7 x 2.2).
      if (low < -269.0f || high > -212.0f) continue;
      ASSERT_GE(low, controls_y - 0.01f);
      // Glyphs are 6 units high before scaling; the 0.01 allows for float rounding.
      ASSERT_LE(high, controls_y + 6.0f * controls_scale + 0.01f);
      left = std::min({left, l.x0, l.x1});
      right = std::max({right, l.x0, l.x1});
      ++n;
    }
    // Without this count an empty selection would pass the next two checks, since left and right
    // would still hold their starting values.
    EXPECT_GT(n, 150) << "wide " << wide;
    EXPECT_GT(left, -400.0f) << "wide " << wide;
    EXPECT_LT(right, 400.0f) << "wide " << wide;
    // The ends of a centred line cancel out; a sum of 12 means its middle is 6 units off.
    EXPECT_NEAR(left + right, 0.0f, 12.0f) << "wide " << wide;  // centred
    EXPECT_LT(left, -350.0f) << "wide " << wide;
  }
}

TEST(GlViewport, LetterBoxing) {
  struct row {
    int cw, ch, lw, lh;
    gl_viewport v;
  } rows[] = {
      {1920, 1080, 960, 720, {240, 0, 1440, 1080}},
      {1280, 1024, 1280, 720, {0, 152, 1280, 720}},
      {0, 0, 960, 720, {0, 0, 1, 1}},
      {960, 720, 960, 720, {0, 0, 960, 720}},
  };
  for (const row& r : rows) {
    // The smaller of the two scales wins and the rest is split evenly. For 1920x1080 and 960x720
    // that is min(2, 1.5) = 1.5, giving 1440x1080 with (1920 - 1440) / 2 = 240 at the left. An
    // empty window still yields a 1x1 viewport.
    const gl_viewport v = letterbox_viewport(r.cw, r.ch, r.lw, r.lh);
    EXPECT_EQ(v.x, r.v.x) << r.cw << "x" << r.ch;
    EXPECT_EQ(v.y, r.v.y) << r.cw << "x" << r.ch;
    EXPECT_EQ(v.w, r.v.w) << r.cw << "x" << r.ch;
    EXPECT_EQ(v.h, r.v.h) << r.cw << "x" << r.ch;
  }
}

TEST(BeamLineMetrics, FollowTheLetterBoxedWidth) {
  REQUIRE_PLATFORM();
  const int cw = g_plat.win.client_w, ch = g_plat.win.client_h;
  const float ls = g_settings.line_smoothing, lw = g_settings.linewidth;
  set_widescreen(false);
  // Only the recorded size changes, not the window itself. The old numbers go back at the end,
  // followed by another update, or later drawing would keep metrics for 1920x1080.
  g_plat.win.client_w = 1920;
  g_plat.win.client_h = 1080;
  g_settings.line_smoothing = 1.0f;
  g_settings.linewidth = 2.0f;
  update_line_metrics();
  // The 4:3 picture is 1440 pixels wide here and spans 800 units, so one pixel is about 0.556
  // units. The line width adds that to 800 / 960, about 0.833, for a total near 1.389.
  EXPECT_NEAR(beam_smoothing(), 800.0 / 1440.0, 1e-5);
  EXPECT_NEAR(beam_line_width(), 800.0 / 960.0 + 800.0 / 1440.0, 1e-5);
  g_plat.win.client_w = cw;
  g_plat.win.client_h = ch;
  g_settings.line_smoothing = ls;
  g_settings.linewidth = lw;
  update_line_metrics();
}

}  // namespace

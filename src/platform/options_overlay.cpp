// The options overlay: entries, presets, key repeat, drawing and saving.
#include "platform/options_overlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/plat_win.h"
#include "platform/raw_input.h"
#include "platform/stroke_font.h"
#include "platform/sys_gl.h"
#include "shell/ini.h"
#include "shell/options.h"
#include "shell/settings.h"

overlay_state g_overlay;

namespace {

constexpr const char* labels[overlay_entries] = {"PRESET",     "FULLSCREEN", "SCREEN",   "VSYNC",     "SMOOTHNESS",
                                                  "PHOSPHOR",   "LINE WIDTH", "BRIGHTNESS", "AUTOFIRE", "FIRE RATE",
                                                  "MOUSE",      "INVERT PITCH", "PLAY"};

constexpr uint32_t red = 0xFF2828FF, green = 0xFF3CFF28, yellow = 0xFF32E6FF, light_blue = 0xFFFFDC3C,
                   dark_red = 0xFF2828AA;

void apply_preset(int p) {
  platform_settings& s = g_settings;
  g_overlay.preset = p;
  set_widescreen(p == 1);
  s.vsync = SetSwapMode(1);
  s.phosphor_ms = p == 1 ? 12.0f : 0.0f;
  s.present_monitor = p == 1;
  s.linewidth = 2.0f;
  update_line_metrics();
  s.brightness = p == 1 ? 1.8f : 1.6f;
  s.autofire = p == 1;
  if (p == 1) s.autofire_hz = 10.0f;
}

bool repeats(int entry) { return entry == 5 || entry == 6 || entry == 7 || entry == 9 || entry == 10; }

bool newly(int code) { return key_down(code) && !(g_overlay.previous_keys[code] & 0x80); }

}  // namespace

const char* overlay_label(int entry) { return entry >= 0 && entry < overlay_entries ? labels[entry] : ""; }

void overlay_value_text(int entry, char* out, int size) {
  const platform_settings& s = g_settings;
  switch (entry) {
    case 0:
      std::snprintf(out, size, "%s",
                    g_overlay.preset == 0   ? (g_options.sequel ? "ARCADE 1985" : "ARCADE 1983")
                    : g_overlay.preset == 1 ? "MODERN PC"
                                            : "CUSTOM");
      break;
    case 1: std::snprintf(out, size, "%s", plat_is_fullscreen() ? "ON" : "OFF"); break;
    case 2: std::snprintf(out, size, "%s", s.widescreen ? "16:9" : "4:3"); break;
    case 3: std::snprintf(out, size, "%s", s.vsync != 0 ? "ON" : "OFF"); break;
    case 4: std::snprintf(out, size, "%s", s.present_monitor ? "DISPLAY 120HZ+" : "ORIGINAL"); break;
    case 5: std::snprintf(out, size, "%d MS", static_cast<int>(s.phosphor_ms)); break;
    case 6: std::snprintf(out, size, "%.1f", static_cast<double>(s.linewidth)); break;
    case 7: std::snprintf(out, size, "%.1f", static_cast<double>(s.brightness)); break;
    case 8: std::snprintf(out, size, "%s", s.autofire ? "ON" : "OFF"); break;
    case 9: std::snprintf(out, size, "%d/S", static_cast<int>(s.autofire_hz)); break;
    case 10: std::snprintf(out, size, "%.2f", static_cast<double>(s.mouse_sensitivity)); break;
    case 11: std::snprintf(out, size, "%s", s.invert_pitch ? "ON" : "OFF"); break;
    default: out[0] = '\0'; break;
  }
}

void options_open() {
  g_overlay.open = true;
  g_overlay.selection = 0;
}

void options_close() {
  g_overlay.open = false;
  options_save();
}

void options_adjust(int direction) {
  platform_settings& s = g_settings;
  const int e = g_overlay.selection;
  switch (e) {
    case 0:
      apply_preset(g_overlay.preset < 0 ? (direction < 0 ? 1 : 0) : (g_overlay.preset + direction + 2) % 2);
      break;
    case 1:
      toggle_fullscreen();
      s.fullscreen = plat_is_fullscreen();
      break;
    case 2: set_widescreen(!s.widescreen); break;
    case 3: s.vsync = SetSwapMode(s.vsync == 0 ? 1 : 0); break;
    case 4: s.present_monitor = !s.present_monitor; break;
    // PHOSPHOR and BRIGHTNESS step in double precision, LINE WIDTH and MOUSE in single.
    case 5: s.phosphor_ms = static_cast<float>(std::clamp(static_cast<double>(s.phosphor_ms) + 2.0 * direction, 0.0, 60.0)); break;
    case 6:
      s.linewidth = std::clamp(s.linewidth + 0.2f * static_cast<float>(direction), 1.0f, 5.0f);
      update_line_metrics();
      break;
    case 7: s.brightness = static_cast<float>(std::clamp(static_cast<double>(s.brightness) + 0.1 * direction, 0.6, 3.0)); break;
    case 8: s.autofire = !s.autofire; break;
    case 9: s.autofire_hz = std::clamp(s.autofire_hz + static_cast<float>(direction), 1.0f, 30.0f); break;
    case 10: s.mouse_sensitivity = std::clamp(s.mouse_sensitivity + 0.05f * static_cast<float>(direction), 0.05f, 1.5f); break;
    case 11: s.invert_pitch = !s.invert_pitch; break;
    default: return;  // PLAY
  }
  if (e >= 1 && e <= 11) g_overlay.preset = -1;
  options_save();
}

void options_save() {
  const platform_settings& s = g_settings;
  // One rewrite of the file for all eleven keys: the overlay saves on every change, also every
  // 60 ms while an arrow is held and inside the machine step when a coin closes it.
  const config_value values[] = {
      config_int("main", "vsync", s.vsync),
      config_int("main", "present_monitor", s.present_monitor),
      config_int("main", "fullscreen", s.fullscreen),
      config_int("main", "widescreen", s.widescreen),
      config_float("vector", "phosphor_ms", s.phosphor_ms),
      config_float("vector", "linewidth", s.linewidth),
      config_float("vector", "brightness", s.brightness),
      config_int("input", "autofire", s.autofire),
      config_float("input", "autofire_hz", s.autofire_hz),
      config_float("input", "mouse_sensitivity", s.mouse_sensitivity),
      config_int("input", "invert_pitch", s.invert_pitch),
  };
  write_config_values(values);
}

void options_handle_keys() { options_handle_keys_at(plat_clock_ms()); }

void options_handle_keys_at(double now) {
  const bool f1 = newly(vk::f1), up = newly(vk::up), down = newly(vk::down), left = newly(vk::left),
             right = newly(vk::right), enter = newly(vk::enter), esc = newly(vk::escape);
  const bool left_held = key_down(vk::left), right_held = key_down(vk::right);
  std::memcpy(g_overlay.previous_keys, g_raw.key_state, sizeof g_overlay.previous_keys);

  if (!g_overlay.open) {
    if (f1) options_open();
    return;
  }
  if (f1 || esc) {
    if (esc) g_map.esc_latch = true;
    options_close();
    return;
  }
  if (up) g_overlay.selection = (g_overlay.selection + 12) % overlay_entries;
  if (down) g_overlay.selection = (g_overlay.selection + 1) % overlay_entries;
  if (left || right) {
    options_adjust(right ? +1 : -1);
    g_overlay.repeat_ms = now + 350;
  } else if ((left_held || right_held) && now >= g_overlay.repeat_ms && repeats(g_overlay.selection)) {
    options_adjust(right_held ? +1 : -1);
    g_overlay.repeat_ms = now + 60;
  }
  if (enter) {
    if (g_overlay.selection == 12) options_close();
    else options_adjust(+1);
  }
}

void options_draw() {
  char text[64];
  stroke_text(-126.0f, 232.0f, 6.0f, red, "OPTIONS");
  std::snprintf(text, sizeof text, "%s %s", g_options.sequel ? "DREVANTH" : "CORVANE",
                g_settings.widescreen ? "16:9" : "4:3");
  stroke_text(-(static_cast<float>(std::strlen(text)) * 6.0f * 2.8f) / 2.0f, 207.0f, 2.8f, green, text);
  for (int i = 0; i < 12; ++i) {
    const bool selected = g_overlay.selection == i;
    const float y = 135.0f - 28.0f * static_cast<float>(i);
    stroke_text(-290.0f, y, 3.4f, selected ? yellow : green, labels[i]);
    overlay_value_text(i, text, sizeof text);
    stroke_text(60.0f, y, 3.4f, selected ? yellow : light_blue, text);
    if (selected) {
      stroke_text(36.0f, y, 3.4f, yellow, "<");
      stroke_text(60.0f + static_cast<float>(std::strlen(text)) * 6.0f * 3.4f + 10.0f, y, 3.4f, yellow, ">");
    }
  }
  const bool play = g_overlay.selection == 12;
  const float play_x = -(4.0f * 6.0f * 4.4f) / 2.0f;
  stroke_text(play_x, -211.0f, 4.4f, play ? yellow : green, "PLAY");
  if (play) {
    stroke_text(play_x - 40.0f, -211.0f, 4.4f, yellow, ">");
    stroke_text(4.0f * 6.0f * 4.4f / 2.0f + 16.0f, -211.0f, 4.4f, yellow, "<");
  }
  stroke_text(-303.6f, -285.0f, 2.2f, dark_red, "ARROWS: ADJUST   ENTER: SELECT   F1/ESC: CLOSE");
}

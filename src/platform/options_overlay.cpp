// The options overlay: entries, presets, key repeat, drawing and saving.
#include "platform/options_overlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/ini.h"
#include "platform/key_map.h"
#include "platform/raw_input.h"
#include "platform/stroke_font.h"
#include "shell/options.h"

namespace {

// The index is the entry number that the switches, repeats and the selection use, so a moved label
// needs the matching case numbers changed too.
constexpr const char* labels[overlay_entries] = {"PRESET",   "FULLSCREEN",   "SCREEN",     "VSYNC",    "SMOOTHNESS",
                                                 "PHOSPHOR", "LINE WIDTH",   "BRIGHTNESS", "AUTOFIRE", "FIRE RATE",
                                                 "MOUSE",    "INVERT PITCH", "LOOK",       "PLAY"};
constexpr const char* looks[3] = {"CLASSIC", "CRT", "CRT CURVED"};
// Thirteen rows between the title and PLAY.
constexpr float row_pitch = 25.5f, row_scale = 3.2f;

constexpr uint32_t red = 0xFF2828FF, green = 0xFF3CFF28, yellow = 0xFF32E6FF, light_blue = 0xFFFFDC3C,
                   dark_red = 0xFF2828AA;

// Preset 1 is the modern one; any other p gets the arcade values. VSync and the window are not
// touched here but asked for through the result, so the caller has to act on its flags. The arcade
// preset leaves autofire_hz alone, and mouse, pitch and look belong to neither preset.
overlay_result apply_preset(overlay_state& o, platform_settings& s, int p) {
  overlay_result r;
  o.preset = p;
  s.widescreen = p == 1;
  r.widescreen_changed = true;
  r.vsync_on = true;
  s.phosphor_ms = p == 1 ? 12.0f : 0.0f;
  s.present_monitor = p == 1;
  s.linewidth = 2.0f;
  r.line_width_changed = true;
  s.brightness = p == 1 ? 1.8f : 1.6f;
  s.autofire = p == 1;
  if (p == 1) s.autofire_hz = 10.0f;
  return r;
}

// One call of options_handle_keys can make two adjustments, from an arrow and from Enter. Toggles
// are added up and flags are ORed, so neither change is lost.
void merge(overlay_result& into, const overlay_result& r) {
  into.fullscreen_toggles += r.fullscreen_toggles;
  into.widescreen_changed |= r.widescreen_changed;
  into.vsync_on |= r.vsync_on;
  into.vsync_toggles += r.vsync_toggles;
  into.line_width_changed |= r.line_width_changed;
  into.closed |= r.closed;
  into.esc_latched |= r.esc_latched;
  into.save |= r.save;
  into.save_controls |= r.save_controls;
}

// CONTROLS on the PLAY row, right of PLAY's "<": where the CONTROLS page opens.
void draw_controls_button(bool selected) {
  // Half the width of PLAY, 4 characters * 6 units * scale 4.4 / 2 = 52.8, plus 60 puts the button
  // at 112.8. The 6 units per character come back in the other width sums here.
  const float x = 4.0f * 6.0f * 4.4f / 2.0f + 60.0f;
  stroke_text(x, -207.0f, 3.0f, selected ? yellow : light_blue, "CONTROLS");
  if (!selected) return;
  stroke_text(x - 24.0f, -207.0f, 3.0f, yellow, ">");
  stroke_text(x + 8.0f * 6.0f * 3.0f + 8.0f, -207.0f, 3.0f, yellow, "<");
}

// Only the numeric entries repeat while an arrow is held. A switch or a preset would flip back and
// forth.
bool repeats(int entry) { return entry == 5 || entry == 6 || entry == 7 || entry == 9 || entry == 10; }

}  // namespace

const char* overlay_label(int entry) { return entry >= 0 && entry < overlay_entries ? labels[entry] : ""; }

void overlay_value_text(const overlay_state& o, const platform_settings& s, bool fullscreen, int entry, char* out,
                        int size) {
  switch (entry) {
    case 0:
      // Any value other than 0 or 1 shows as CUSTOM; options_adjust sets -1 after a manual change.
      std::snprintf(out, size, "%s",
                    o.preset == 0   ? (g_options.sequel ? "ARCADE 1985" : "ARCADE 1983")
                    : o.preset == 1 ? "MODERN PC"
                                    : "CUSTOM");
      break;
    case 1: std::snprintf(out, size, "%s", fullscreen ? "ON" : "OFF"); break;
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
    // The clamp keeps a setting outside 0 to 2 from indexing past the three names.
    case overlay_look: std::snprintf(out, size, "%s", looks[std::clamp(s.look, 0, 2)]); break;
    default: out[0] = '\0'; break;
  }
}

void options_open(overlay_state& o) {
  o.open = true;
  o.selection = 0;
  o.controls_button = false;
  o.controls.open = false;
}

void options_close(overlay_state& o) { o.open = false; }

overlay_result options_adjust(overlay_state& o, platform_settings& s, int direction) {
  overlay_result r;
  const int e = o.selection;
  const float d = static_cast<float>(direction);
  switch (e) {
    // From CUSTOM, left gives the modern preset and right the arcade one. Otherwise the two
    // alternate, and the + 2 keeps the sum from going negative: 0 to the left is (0 - 1 + 2) % 2 =
    // 1.
    case 0: r = apply_preset(o, s, o.preset < 0 ? (direction < 0 ? 1 : 0) : (o.preset + direction + 2) % 2); break;
    // Full screen and VSync are only requested through the result; s keeps its old value here.
    case 1: r.fullscreen_toggles = 1; break;
    case 2:
      s.widescreen = !s.widescreen;
      r.widescreen_changed = true;
      break;
    case 3: r.vsync_toggles = 1; break;
    case 4: s.present_monitor = !s.present_monitor; break;
    // PHOSPHOR and BRIGHTNESS step in double precision, LINE WIDTH and MOUSE in single.
    case 5:
      s.phosphor_ms = static_cast<float>(std::clamp(static_cast<double>(s.phosphor_ms) + 2.0 * direction, 0.0, 60.0));
      break;
    case 6:
      s.linewidth = std::clamp(s.linewidth + 0.2f * d, 1.0f, 5.0f);
      r.line_width_changed = true;
      break;
    case 7:
      s.brightness = static_cast<float>(std::clamp(static_cast<double>(s.brightness) + 0.1 * direction, 0.6, 3.0));
      break;
    case 8: s.autofire = !s.autofire; break;
    case 9: s.autofire_hz = std::clamp(s.autofire_hz + d, 1.0f, 30.0f); break;
    case 10: s.mouse_sensitivity = std::clamp(s.mouse_sensitivity + 0.05f * d, 0.05f, 1.5f); break;
    case 11: s.invert_pitch = !s.invert_pitch; break;
    // Wraps in both directions: left from CLASSIC is (0 - 1 + 3) % 3 = 2, CRT CURVED.
    case overlay_look: s.look = (std::clamp(s.look, 0, 2) + direction + 3) % 3; break;  // not part of a preset
    // Leaves before save is set, as there is no value to change.
    default: return r;                                                                  // PLAY
  }
  // Changing a setting by hand ends the preset. Entry 0 is excluded because apply_preset has just
  // set o.preset.
  if (e >= 1 && e <= 11) o.preset = -1;
  r.save = true;
  return r;
}

// The chosen preset is not stored, only the settings it produced.
void options_save(const platform_settings& s) {
  // One rewrite of the file for all the keys: the overlay saves on every change, also every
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
      config_int("vector", "look", s.look),
  };
  write_config_values(values);
}

overlay_result options_handle_keys(overlay_state& o, platform_settings& s, const uint8_t* key_state, double now) {
  // True only in the call where the key goes down, judged against the key state of the previous
  // call.
  auto newly = [&](int code) { return key_down(key_state, code) && !(o.previous_keys[code] & 0x80); };
  const bool f1 = newly(vk::f1), up = newly(vk::up), down = newly(vk::down), left = newly(vk::left),
             right = newly(vk::right), enter = newly(vk::enter), esc = newly(vk::escape);
  const bool left_held = key_down(key_state, vk::left), right_held = key_down(key_state, vk::right);
  // Must follow all the newly tests, or no key would ever look new. It also runs while the overlay
  // is closed, so a key already held when it opens is not taken for a press. key_state must be at
  // least as long as previous_keys.
  std::memcpy(o.previous_keys, key_state, sizeof o.previous_keys);

  overlay_result r;
  if (!o.open) {
    if (f1) options_open(o);
    // Returning here keeps the F1 press that opened the overlay from closing it again just below.
    return r;
  }
  if (f1 || esc) {
    r.esc_latched = esc;
    options_close(o);
    r.closed = r.save = true;
    return r;
  }
  // Adding overlay_entries - 1 steps back without a negative operand, so up from the first entry
  // lands on the last.
  if (up) o.selection = (o.selection + overlay_entries - 1) % overlay_entries;
  if (down) o.selection = (o.selection + 1) % overlay_entries;
  if (left || right) {
    merge(r, options_adjust(o, s, right ? +1 : -1));
    // The first repeat waits 350 ms, later ones 60 ms. An arrow pressed at 1000 repeats at 1350
    // and then 1410 at the earliest, as the keys are looked at only once per call.
    o.repeat_ms = now + 350;
  } else if ((left_held || right_held) && now >= o.repeat_ms && repeats(o.selection)) {
    merge(r, options_adjust(o, s, right_held ? +1 : -1));
    o.repeat_ms = now + 60;
  }
  if (enter) {
    if (o.selection == overlay_play) {
      options_close(o);
      r.closed = r.save = true;
    } else {
      // On every entry but PLAY, Enter does the same as the right arrow.
      merge(r, options_adjust(o, s, +1));
    }
  }
  return r;
}

void options_draw(const overlay_state& o, const platform_settings& s, bool fullscreen) {
  // The controls page replaces the whole overlay, so nothing else is drawn while it is open.
  if (o.controls.open) {
    controls_page_draw(o.controls, s, g_options.sequel);
    return;
  }
  char text[64];
  stroke_text(-126.0f, 232.0f, 6.0f, red, "OPTIONS");
  std::snprintf(text, sizeof text, "%s %s", g_options.sequel ? "DREVANTH" : "CORVANE", s.widescreen ? "16:9" : "4:3");
  // Starts half the text's width left of 0 to centre it. "CORVANE 4:3" has 11 characters, 11 * 6 *
  // 2.8 = 184.8 wide, so it begins at -92.4.
  stroke_text(-(static_cast<float>(std::strlen(text)) * 6.0f * 2.8f) / 2.0f, 207.0f, 2.8f, green, text);
  for (int i = 0; i < overlay_play; ++i) {
    const bool selected = o.selection == i;
    const float y = 135.0f - row_pitch * static_cast<float>(i);
    stroke_text(-290.0f, y, row_scale, selected ? yellow : green, labels[i]);
    overlay_value_text(o, s, fullscreen, i, text, sizeof text);
    stroke_text(60.0f, y, row_scale, selected ? yellow : light_blue, text);
    if (selected) {
      stroke_text(36.0f, y, row_scale, yellow, "<");
      // The right marker follows the length of the value: "ON" ends at 60 + 2 * 6 * 3.2 = 98.4, so
      // it stands at 108.4.
      stroke_text(60.0f + static_cast<float>(std::strlen(text)) * 6.0f * row_scale + 10.0f, y, row_scale, yellow, ">");
    }
  }
  // PLAY and CONTROLS share one selection value, and controls_button decides which of them is
  // highlighted.
  const bool play = o.selection == overlay_play && !o.controls_button;
  const float play_x = -(4.0f * 6.0f * 4.4f) / 2.0f;
  stroke_text(play_x, -211.0f, 4.4f, play ? yellow : green, "PLAY");
  if (play) {
    stroke_text(play_x - 40.0f, -211.0f, 4.4f, yellow, ">");
    stroke_text(4.0f * 6.0f * 4.4f / 2.0f + 16.0f, -211.0f, 4.4f, yellow, "<");
  }
  draw_controls_button(o.selection == overlay_play && o.controls_button);
  // The game's controls under the entries, small enough for the 4:3 screen's 800 units.
  const std::string controls = overlay_controls_text(s, g_options.sequel);
  // Bindings change the length of this line, so the scale shrinks once it would pass 780 units:
  // 100 characters allow at most 780 / 600 = 1.3. The text has fixed words in it, so the divisor
  // is not zero.
  const float scale = std::min(controls_scale, 780.0f / (static_cast<float>(controls.size()) * 6.0f));
  const float controls_width = static_cast<float>(controls.size()) * 6.0f * scale;
  stroke_text(-controls_width / 2.0f, controls_y, scale, light_blue, controls.c_str());
  stroke_text(-303.6f, -285.0f, 2.2f, dark_red, "ARROWS: ADJUST   ENTER: SELECT   F1/ESC: CLOSE");
}

// Start-up settings: read, limit, echo.
#include "shell/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/ini.h"
#include "base/log.h"
#include "base/paths.h"
#include "shell/control_settings.h"

// The settings of the process's one run, read from its settings file (a process-wide service,
// like the log).
platform_settings g_settings;

namespace {

// Reads a number, limits it and writes the limited value back, so the file shows what the program
// really uses. With limits 1 and 30, an entry of 50 is returned as 30 and also stored as 30.
// Without explicit limits the range is wide enough to leave ordinary values alone.
float echo_float(const char* section, const char* key, float def, float lo = -1e30f, float hi = 1e30f) {
  const float v = std::clamp(read_config_float(section, key, def), lo, hi);
  write_config_float(section, key, v);
  return v;
}

// Buttons count from 1 in the file and from 0 in memory, so an entry of 0 becomes -1.
// save_control_settings adds the 1 back.
int echo_button(const char* key, int def) { return echo_config_int("joystick", key, def) - 1; }

}  // namespace

// Needs the command-line options already parsed, since they choose the base name and may replace
// the NVRAM path. The directory is joined on directly, so it must end in a separator.
void settings_paths(platform_settings& s) {
  const char* dir = exe_dir();
  const char* base = g_options.sequel ? "drv" : "corvane";
  std::snprintf(s.ini_path, sizeof s.ini_path, "%s%s.ini", dir, base);
  std::snprintf(s.log_path, sizeof s.log_path, "%s%s.log", dir, base);
  if (g_options.nvram[0]) std::snprintf(s.nvram_path, sizeof s.nvram_path, "%s", g_options.nvram);
  else std::snprintf(s.nvram_path, sizeof s.nvram_path, "%s%s.nv", dir, base);
}

// Expects ini_path to be filled in by settings_paths. Command-line and playback overrides are
// applied after the echo of the same key, so they hold for this run and leave the player's entry
// in the file as it was.
void read_display_input_settings(platform_settings& s) {
  std::error_code ec;
  // Has to be asked before the writes below touch the file. If the check itself fails, the run
  // does not count as a first start.
  s.first_start = !std::filesystem::exists(s.ini_path, ec) && !ec;
  // Selects the file for the reads and writes that follow, so it must come before the first of
  // them.
  set_config_file(s.ini_path);

  char* rom = get_config_string("main", "rom_dir", "roms");
  const char* value = rom ? rom : "roms";
  resolve_rom_dir(value, exe_dir(), s.rom_dir, sizeof s.rom_dir);
  // Stores the text as the player gave it, not the resolved folder, and must do so before the
  // string is freed.
  if (rom) write_config_value("main", "rom_dir", rom);
  delete[] rom;
  if (g_options.romdir[0]) std::snprintf(s.rom_dir, sizeof s.rom_dir, "%s", g_options.romdir);

  s.vsync = echo_config_int("main", "vsync", 0);
  s.present_monitor = echo_config_flag("main", "present_monitor", 0);
  s.fullscreen = echo_config_flag("main", "fullscreen", 0);
  s.widescreen = echo_config_flag("main", "widescreen", 1);
  s.save_states = echo_config_flag("main", "save_states", 0);
  s.rewind_mib = std::clamp(read_config_int("main", "rewind_mib", 64), 0, 1024);
  write_config_int("main", "rewind_mib", s.rewind_mib);
  // A negative value means nothing is forced; 0 and 1 both override the setting.
  if (g_options.forced_widescreen >= 0) s.widescreen = g_options.forced_widescreen != 0;

  // The cast keeps the low eight bits, and the echo stores that result: an entry of 300 becomes
  // 44.
  s.dsw[0] = static_cast<uint8_t>(read_config_int("dips", "dsw0", g_options.sequel ? 243 : 132));
  write_config_int("dips", "dsw0", s.dsw[0]);
  s.dsw[1] = static_cast<uint8_t>(read_config_int("dips", "dsw1", 2));
  write_config_int("dips", "dsw1", s.dsw[1]);
  for (int i = 0; i < 2; ++i)
    if (g_options.forced_dsw[i] >= 0) s.dsw[i] = static_cast<uint8_t>(g_options.forced_dsw[i]);

  s.phosphor_ms = echo_float("vector", "phosphor_ms", 0);
  s.brightness = echo_float("vector", "brightness", 1.6f);

  s.mouse_sensitivity = echo_float("input", "mouse_sensitivity", 0.25f);
  s.key_rate = echo_float("input", "key_rate", 400);
  s.invert_pitch = echo_config_flag("input", "invert_pitch", 0);
  s.autofire = echo_config_flag("input", "autofire", 1);
  // The lower limit of 1 keeps a zero or negative rate out of the settings.
  s.autofire_hz = echo_float("input", "autofire_hz", 10, 1, 30);
  s.mouse_capture = echo_config_flag("input", "mouse_capture", 1);

  s.button_fire_r = echo_button("button_fire_r", 1);
  s.button_fire_l = echo_button("button_fire_l", 2);
  s.button_thumb_r = echo_button("button_thumb_r", 3);
  s.button_thumb_l = echo_button("button_thumb_l", 4);
  s.button_coin = echo_button("button_coin", 7);
  char* ignore = get_config_string("joystick", "ignore", "");
  std::snprintf(s.joystick_ignore, sizeof s.joystick_ignore, "%s", ignore ? ignore : "");
  // Writes back the buffer, so an entry too long for it is cut in the file as well.
  write_config_value("joystick", "ignore", s.joystick_ignore);
  delete[] ignore;
  read_control_settings(s, g_options.sequel);
}

void read_sound_settings(platform_settings& s) {
  s.volume = echo_config_int("sound", "volume", 100);
  s.pokey_volume = echo_config_int("sound", "pokey_volume", 100);
  s.speech_volume = echo_config_int("sound", "speech_volume", 100);
  s.latency_blocks = std::clamp(read_config_int("sound", "latency_blocks", 6), 1, 8);
  write_config_int("sound", "latency_blocks", s.latency_blocks);
}

void read_line_settings(platform_settings& s) {
  // Only a lower limit applies, so the width is never zero or negative.
  s.linewidth = echo_float("vector", "linewidth", 2, 0.1f);
  s.line_smoothing = echo_float("vector", "line_smoothing", 1.0f, 0.0f);
}

void read_beam_settings(platform_settings& s) {
  s.gain = echo_config_int("vector", "gain", 0);
  s.corner_strength = echo_float("vector", "corner_strength", 1);
  s.fire_point_size = echo_float("vector", "fire_point_size", 10);
}

// [controls]: the player's bindings. Each control's key lists its bindings by name beside the
// [joystick] button key, which stays the control's first joystick button; a name that means
// nothing is logged and left out of what is written back.
void read_control_settings(platform_settings& s, bool sequel) {
  s.controls.loaded = true;
  for (int i = 0; i < control_count; ++i) {
    const control_id c = static_cast<control_id>(i);
    // The defaults are turned into text first, so that a missing entry and a written one go
    // through the same parser.
    const std::string def = format_bindings(default_bindings(c, sequel));
    char* text = get_config_string("controls", control_key(c), def.c_str());
    std::string bad;
    s.controls.list[i] = parse_bindings(text ? text : def.c_str(), &bad);
    if (!bad.empty()) LOG_WARN_F("[controls] %s: left out '%s'", control_key(c), bad.c_str());
    delete[] text;
    // Writes the parsed list, not the text that was read, so rejected names disappear and the rest
    // take the standard spelling.
    write_config_value("controls", control_key(c), format_bindings(s.controls.list[i]).c_str());
  }
  s.controls.key_map_logged = echo_config_flag("controls", "key_map_logged", 0);
}

// The counterpart of the reading code for buttons and bindings: key names and the offset of 1 must
// match on both sides, or a saved choice comes back changed. It takes its values from s alone, so
// the settings must have been read before, or the call would overwrite the player's bindings with
// unset ones.
void save_control_settings(const platform_settings& s) {
  std::vector<config_value> values = {
      config_int("joystick", "button_fire_r", s.button_fire_r + 1),
      config_int("joystick", "button_fire_l", s.button_fire_l + 1),
      config_int("joystick", "button_thumb_r", s.button_thumb_r + 1),
      config_int("joystick", "button_thumb_l", s.button_thumb_l + 1),
      config_int("joystick", "button_coin", s.button_coin + 1),
  };
  for (int i = 0; i < control_count; ++i)
    values.push_back({"controls", control_key(static_cast<control_id>(i)), format_bindings(s.controls.list[i])});
  values.push_back(config_int("controls", "key_map_logged", s.controls.key_map_logged ? 1 : 0));
  // The values are gathered first and handed over in one call, unlike the key-by-key echo at
  // start-up.
  write_config_values(values);
}

// The look's keys, in a block of their own after the renderer's.
void read_look_settings(platform_settings& s) {
  // Numbers outside 0 to 2 go to the nearer end, so an entry of 7 selects look 2 and is stored as
  // 2.
  s.look = std::clamp(read_config_int("vector", "look", 0), 0, 2);
  write_config_int("vector", "look", s.look);
  // These four have both limits, and a value outside them is corrected in the file too: a
  // curvature of 0.5 becomes 0.25.
  s.crt_bloom = echo_float("vector", "crt_bloom", 2.0f, 0.0f, 4.0f);
  s.crt_bloom_radius = echo_float("vector", "crt_bloom_radius", 16.0f, 0.0f, 64.0f);
  s.crt_overdrive = echo_float("vector", "crt_overdrive", 0.5f, 0.0f, 1.0f);
  s.crt_curvature = echo_float("vector", "crt_curvature", 0.06f, 0.0f, 0.25f);
}

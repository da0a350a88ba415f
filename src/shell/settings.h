// The game settings read at platform start-up, each limited and echoed to the INI file in the
// start-up order, so a first start writes the file with every key in a fixed order.
#pragma once

#include <cstdint>

#include "shell/control_bindings.h"
#include "shell/options.h"

struct platform_settings {
  // paths
  char ini_path[max_path + 1];
  char log_path[max_path + 1];
  char nvram_path[max_path + 1];
  char rom_dir[max_path + 1];
  // The settings file did not exist before this start: the start writes it with every key.
  bool first_start = false;
  // [main]
  int vsync = 0;
  bool present_monitor = false;
  bool fullscreen = false;
  bool widescreen = true;
  bool save_states = false;  // F5/F7 save states; the 1983 game then runs on the interpreted cores
  int rewind_mib = 64;       // Backspace's history in MiB (0: no rewind)
  // [dips]
  uint8_t dsw[2] = {132, 2};
  // [vector]
  float phosphor_ms = 0;
  float brightness = 1.6f;
  float linewidth = 2;
  float line_smoothing = 1;
  int gain = 0;
  float corner_strength = 1;
  float fire_point_size = 10;
  // [vector] the look: 0 classic, 1 CRT, 2 CRT with curved glass; the CRT look's settings
  int look = 0;
  float crt_bloom = 2.0f;
  float crt_bloom_radius = 16.0f;
  float crt_overdrive = 0.5f;
  float crt_curvature = 0.06f;
  // [input]
  float mouse_sensitivity = 0.25f;
  float key_rate = 400;
  bool invert_pitch = false;
  bool autofire = true;
  float autofire_hz = 10;
  bool mouse_capture = true;
  // [joystick], 0-based button numbers, negative = none
  int button_fire_r = 0, button_fire_l = 1, button_thumb_r = 2, button_thumb_l = 3, button_coin = 6;
  char joystick_ignore[256] = {};
  // [controls]: every other binding of the cabinet's controls (shell/control_settings.h)
  control_bindings controls;
  // [sound]
  int volume = 100;
  int pokey_volume = 100;
  int speech_volume = 100;
  int latency_blocks = 6;
};

extern platform_settings g_settings;

// The file paths of the run from exe_dir() and g_options (INI, log, NVRAM by game).
void settings_paths(platform_settings& s);
// Notes a first start, then set_config_file, ROM directory (--romdir overrides), [main],
// [dips], [vector] phosphor_ms and brightness, [input], [joystick] buttons and ignore.
void read_display_input_settings(platform_settings& s);
// [controls]: the bindings of every control and key_map_logged, each echoed (after the
// [joystick] buttons, which stay the first joystick button of their controls).
void read_control_settings(platform_settings& s, bool sequel);
// Writes the [joystick] buttons and the [controls] lists in one rewrite (the options page).
void save_control_settings(const platform_settings& s);
// [sound] volume, pokey_volume, speech_volume, latency_blocks.
void read_sound_settings(platform_settings& s);
// [vector] linewidth (at least 0.1) and line_smoothing (at least 0).
void read_line_settings(platform_settings& s);
// [vector] gain, corner_strength and fire_point_size: the rest of what the beam renderer is
// set up with (after read_line_settings, in that order).
void read_beam_settings(platform_settings& s);
// [vector] look, crt_bloom, crt_bloom_radius, crt_overdrive, crt_curvature (after
// read_beam_settings), each limited to its range.
void read_look_settings(platform_settings& s);

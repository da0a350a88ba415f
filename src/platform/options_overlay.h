// The options overlay: a full-screen settings page with two presets, drawn in the stroke font.
// It edits the settings record and reports what else a change needs (the window, the logical
// screen, the swap mode, saving); the caller applies that, so the overlay touches no window.
#pragma once

#include <cstdint>

#include "platform/controls_page.h"
#include "platform/joystick.h"
#include "shell/settings.h"

constexpr int overlay_entries = 14;  // 0 PRESET .. 11 INVERT PITCH, 12 LOOK, 13 PLAY
constexpr int overlay_look = 12, overlay_play = 13;
// The controls line between PLAY and the key help at the foot of the page.
constexpr float controls_y = -245.0f, controls_scale = 1.5f;

struct overlay_state {
  bool open = false;
  int selection = 0;
  int preset = -1;  // 0 arcade, 1 modern PC, -1 custom
  uint8_t previous_keys[256] = {};
  double repeat_ms = 0;  // when a held Left/Right repeats
  bool controls_button = false;  // on the PLAY row: CONTROLS (right of PLAY) is selected
  controls_page_state controls;  // the CONTROLS page, shown instead of the entries while open
};

// What the overlay changed beyond the settings record. The caller applies the members in this
// order and then, when save is set, writes the settings with options_save.
struct overlay_result {
  int fullscreen_toggles = 0;       // FULLSCREEN: toggle, then [main] fullscreen = the new state
  bool widescreen_changed = false;  // settings.widescreen changed: set the logical screen
  bool vsync_on = false;            // a preset: swap mode = SetSwapMode(1)
  int vsync_toggles = 0;            // VSYNC, as often: swap mode = SetSwapMode(mode == 0 ? 1 : 0)
  bool line_width_changed = false;  // settings.linewidth changed: update the line metrics
  bool closed = false;
  bool esc_latched = false;  // closed by an Esc press, which must not also end the run
  bool save = false;         // a setting changed or the overlay closed
  bool save_controls = false;  // the CONTROLS page changed a binding: save_control_settings
};

// One pass of key handling at now_ms from the key state (256 bytes, 0x80 while down): F1
// opens; F1/Esc close; Up/Down select; Left/Right (repeating on values) and Enter change.
overlay_result options_handle_keys(overlay_state& o, platform_settings& s, const uint8_t* key_state, double now_ms);
// What the overlay reads besides the keys: the mouse buttons and the joysticks, for the CONTROLS
// page and for moving about the overlay with a joystick alone.
struct overlay_input {
  const uint8_t* key_state = nullptr;
  uint8_t mouse_buttons = 0;
  const joystick_module* joy = nullptr;  // as joystick_poll left it; null: keys only
  bool sequel = false;
};
// One pass of the whole overlay: while the overlay is open a joystick's stick works as the
// arrows and its first four buttons as Enter; Tab, or Enter on CONTROLS beside PLAY (Left/Right
// there choose it), opens the CONTROLS page, which then has the keys; otherwise
// options_handle_keys.
overlay_result options_handle_input(overlay_state& o, platform_settings& s, const overlay_input& in, double now_ms);
// Changes the selected entry by direction (+1 or -1) and marks custom for entries 1-11.
overlay_result options_adjust(overlay_state& o, platform_settings& s, int direction);
// Adds the page's strokes to the renderer; fullscreen is the window's current state.
void options_draw(const overlay_state& o, const platform_settings& s, bool fullscreen);
// Writes the eleven settings the overlay edits, in their fixed order, in one rewrite.
void options_save(const platform_settings& s);
void options_open(overlay_state& o);   // with PRESET selected
void options_close(overlay_state& o);  // the caller saves
// The value text shown for an entry ("" for PLAY).
void overlay_value_text(const overlay_state& o, const platform_settings& s, bool fullscreen, int entry, char* out,
                        int size);
const char* overlay_label(int entry);

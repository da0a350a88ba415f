// The options overlay: a full-screen settings page with two presets, drawn in the stroke font.
#pragma once

#include <cstdint>

constexpr int overlay_entries = 13;  // 0 PRESET .. 11 INVERT PITCH, 12 PLAY

struct overlay_state {
  bool open = false;
  int selection = 0;
  int preset = -1;  // 0 arcade, 1 modern PC, -1 custom
  uint8_t previous_keys[256] = {};
  double repeat_ms = 0;  // when a held Left/Right repeats
};

extern overlay_state g_overlay;

// Key handling on every run-loop pass (F1 opens; F1/Esc close; arrows, Enter).
void options_handle_keys();
void options_handle_keys_at(double now_ms);
// Changes the selected entry by direction (+1 or -1), marks custom for entries 1-11, saves.
void options_adjust(int direction);
// Adds the page's strokes to the renderer.
void options_draw();
// Writes the settings the overlay edits, in the fixed order.
void options_save();
void options_open();
void options_close();  // closes and saves
// The value text shown for an entry ("" for PLAY).
void overlay_value_text(int entry, char* out, int size);
const char* overlay_label(int entry);

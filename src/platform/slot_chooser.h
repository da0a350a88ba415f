// The save-state slot chooser: Shift+F5 (save) or Shift+F7 (load) opens a page of the nine slots
// over the game, each with the pass and the local time it was saved at, or EMPTY. Up and Down
// choose, Enter takes the slot (an empty slot cannot be loaded), Esc closes. The page only
// chooses: the run loop saves or loads the slot it names.
#pragma once

#include <cstdint>

constexpr int state_slot_count = 9;

struct slot_line {
  bool used = false;  // the slot's file is a readable state of this game
  uint32_t pass = 0;
  int64_t saved_time = 0;  // seconds since 1970
};

struct slot_chooser {
  bool open = false;
  bool saving = false;  // Enter saves (else loads)
  int selection = 0;    // 0-8: slots 1-9
  slot_line slots[state_slot_count];
  uint8_t previous_keys[256] = {};
};

// Opens the page with slot 1 selected, reading each slot file's header from
// <folder>sta/<game>-<n>.sta. key_state: the keys down now, which do not count as new presses.
void slot_chooser_open(slot_chooser& c, bool saving, const char* folder, const char* game, const uint8_t* key_state);

// One pass of key handling from the key state (256 bytes, 0x80 while down). Returns the slot
// taken (1-9, the page then closes), -1 when Esc closed it, else 0.
int slot_chooser_keys(slot_chooser& c, const uint8_t* key_state);

// A slot's line as the page shows it: "3  PASS 1234  2027-01-05 04:20" or "3  EMPTY".
void slot_line_text(const slot_line& s, int slot, char* out, int size);

// Adds the page's strokes to the renderer.
void slot_chooser_draw(const slot_chooser& c);

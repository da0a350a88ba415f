// The launcher's two games and their logos, recorded from the games as vector dumps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct logo_stroke {
  float x0, y0, x1, y1;  // logical coordinates of the dump
  uint32_t colour;       // colour_word of the dump's colour with alpha 0xFF
  int intensity;         // 0-255
};

struct game_entry {
  char title[64] = {};
  std::string exe_path;        // the running executable; both games start from it
  std::string vec_path;        // <exe dir>logos/game1.vec or game2.vec
  const char* game_name = "";  // --game value: "corvane" or "drv"
  int logo_picture = 0;        // picture at which the logo is recorded
  std::vector<logo_stroke> strokes;
  int stroke_count = 0;
  float centre_x = 0, centre_y = 0;  // centre of the strokes' bounding box
  float half_width = 0, half_height = 0;
};

// Makes sure the dump exists (a hidden child run records it, at most 60 s), then reads it.
void load_logo(game_entry& game);
// Reads the dump at game.vec_path into the strokes and the bounding box; logs what it kept, or
// "no logo for %s (%s)" when the file cannot be opened. Lines that are not a red or yellow
// stroke at or below y 200 are skipped.
void read_logo(game_entry& game);

// The launcher's picture: a moving star field, the two game cards with their logos, the page and
// update buttons and the help line, all in the launcher's space (1066.67 x 600 units, origin at
// the centre, y upwards).
#pragma once

#include <cstdint>

#include "launcher/menu/game_entry.h"
#include "launcher/update/update_state.h"

constexpr int star_count = 120;

// A generator of 0..32767 that is never seeded, so every start shows the same sky.
struct star_generator {
  uint32_t state = 1;
};
int next_star_random(star_generator& g);

struct star {
  float sx = 0, sy = 0;  // direction, -1..1
  float z = 0;           // depth, 0..1
};

// What draw_menu draws from, besides the selection and the time.
struct menu_scene {
  star_generator generator;
  star stars[star_count];
  const game_entry* games = nullptr;  // two
  const update_state* update = nullptr;
  float projection[16] = {};
};

// Seeds every star from the generator: direction and depth.
void seed_stars(menu_scene& scene);
// One frame: t seconds since the menu began, dt seconds since the previous frame. Clears the
// colour buffer, fills the renderer's batches and flushes them with the scene's projection.
void draw_menu(menu_scene& scene, int selection, double t, double dt);

// The launcher's glyph table with the pen starting 3 x scale per character left of x.
void centred_text(float x, float y, float scale, uint32_t colour, const char* text);
// The four edges in the default stroke width.
void draw_rect(float x0, float y0, float x1, float y1, uint32_t colour);
// The pulsing yellow of the selected item at time t.
uint32_t highlight_colour(double t);

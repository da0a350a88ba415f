// The launcher's picture.
#include "launcher/menu/menu_draw.h"

#include "render/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "launcher/update/version.h"
#include "platform/stroke_font.h"
#include "render/vector_draw.h"

namespace {

// Builds one frame as a list of line strokes: the stars, cards, boxes and text all end up as
// strokes in the renderer, and only beam_flush at the end of draw_menu sends them out with the
// scene's projection. Drawing a frame also advances the scene, because draw_stars moves the stars
// and takes new ones from the scene's generator; games and update state are only read. The
// highlight colour is computed once per frame and passed down, so everything selected pulses in
// step.
constexpr float half_width = 533.3333f, half_height = 300.0f;
constexpr uint8_t full = 255;

// Colours are packed with red in the lowest byte, then green, blue and alpha: yellow is red 255,
// green 230, blue 50.
constexpr uint32_t red = 0xFF2828FF, yellow = 0xFF32E6FF, dark_red = 0xFF2828AA;
constexpr uint32_t card_idle = 0xFFCC3020, title_idle = 0xFF249918;
constexpr uint32_t button_idle = 0xFFC83C28, button_text_idle = 0xFF3CC828;

uint32_t rgb(int r, int g, int b) {
  return 0xFF000000u | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r);
}

// Both ends can occur: 0 gives 0.0 and 32767 gives 1.0.
float star_value(star_generator& g) { return static_cast<float>(next_star_random(g)) / 32767.0f; }

void draw_stars(menu_scene& scene, double dt) {
  for (star& s : scene.stars) {
    s.z -= static_cast<float>(dt * 0.25);
    // This test comes before the division by z below, so a star parked at depth 0 is replaced and
    // never divided by.
    if (s.z <= 0.05f) {
      s.sx = star_value(scene.generator) * 2 - 1;
      s.sy = star_value(scene.generator) * 2 - 1;
      s.z = 1;
    }
    // Dividing by depth drives a star outwards as it nears: sx 0.5 lies at x 150 at depth 1 and at
    // 600, out of sight, at depth 0.25.
    const float x = s.sx / s.z * 300, y = s.sy / s.z * 300;
    if (std::fabs(x) > half_width || std::fabs(y) > half_height) {
      s.z = 0;  // out of sight: a new star next frame
      continue;
    }
    // New stars start black at depth 1 and brighten as they approach, so they fade in instead of
    // popping up.
    const int grey = static_cast<int>((1 - s.z) * 255);
    beam_add_line_default(x, y, x + 0.5f, y, full, rgb(grey, grey, grey));
  }
}

// A logo's colour at its intensity, dimmed by f on cards that are not selected.
uint32_t logo_colour(const logo_stroke& s, float f) {
  // The cap at 1 keeps each channel within its byte, since rgb does not mask. Intensity 255 gives
  // 1.8, capped to 1, on the selected card and 0.81 on the other, where f is 0.45.
  const float k = std::min(1.0f, static_cast<float>(s.intensity) / 255.0f * 1.8f * f);
  const int r = static_cast<int>(static_cast<float>(s.colour & 0xFF) * k);
  const int g = static_cast<int>(static_cast<float>(s.colour >> 8 & 0xFF) * k);
  const int b = static_cast<int>(static_cast<float>(s.colour >> 16 & 0xFF) * k);
  return rgb(r, g, b);
}

void draw_card(const game_entry& game, float cx, bool selected, uint32_t highlight) {
  float f = 1.0f;
  if (selected) {
    draw_rect(cx - 235, -170, cx + 235, 150, highlight);
    draw_rect(cx - 242, -177, cx + 242, 157, highlight);
  } else {
    draw_rect(cx - 235, -170, cx + 235, 150, card_idle);
    f = 0.45f;
  }
  if (game.stroke_count > 0) {
    // The smaller ratio fits the logo into 430 x 230 without distortion: 200 x 100 units give 2.15
    // and 2.3, so 2.15 is used. A logo with no width or no height makes one ratio infinite and the
    // other decides.
    float v = std::min(430.0f / (2 * game.half_width), 230.0f / (2 * game.half_height));
    if (!std::isfinite(v)) v = 1;  // a logo that is a single point
    for (int i = 0; i < game.stroke_count && i < static_cast<int>(game.strokes.size()); ++i) {
      const logo_stroke& s = game.strokes[i];
      beam_add_line_default((s.x0 - game.centre_x) * v + cx, (s.y0 - game.centre_y) * v + 15,
                            (s.x1 - game.centre_x) * v + cx, (s.y1 - game.centre_y) * v + 15, full, logo_colour(s, f));
    }
  } else {
    centred_text(cx, 10, 4, rgb(static_cast<int>(f * 40), static_cast<int>(f * 255), static_cast<int>(f * 60)),
                 "LOGO ?");
  }
  const float length = static_cast<float>(std::strlen(game.title));
  // A character takes 6 x scale units, so titles of up to 19 characters keep 3.6 and longer ones
  // shrink to 430 units: 30 characters get about 2.39.
  centred_text(cx, -140, std::min(3.6f, 430.0f / (6 * length)), selected ? yellow : title_idle, game.title);
}

void draw_buttons(const update_state* update, int selection, double t, uint32_t highlight) {
  const bool page = selection == 2, upd = selection == 3;
  draw_rect(-320, -229, -20, -195, page ? highlight : button_idle);
  centred_text(-170, -219, 2.4f, page ? highlight : button_text_idle, "GITHUB PAGE");

  const char* status = update ? update->status_text : "";
  // The flag is published after the version text: read it first.
  if (update && update->update_available.load(std::memory_order_acquire) != 0) {
    char version[sizeof update->latest_version];
    std::snprintf(version, sizeof version, "%s", update->latest_version);
    // The colour swaps three times a second: t 0.4 gives 1, red; t 0.7 gives 2, yellow.
    const uint32_t blink = static_cast<int>(t * 3) % 2 != 0 ? red : yellow;
    char text[64];
    std::snprintf(text, sizeof text, "UPDATE TO V%s", version);
    draw_rect(20, -229, 320, -195, blink);
    draw_rect(14, -235, 326, -189, blink);
    // The blink keeps its colours whatever the selection, so a third frame in the highlight
    // colour says that the button is the one selected.
    if (upd) draw_rect(8, -241, 332, -183, highlight);
    centred_text(170, -219, 2.4f, blink, text);
    char line[96];
    // A status text takes precedence over the version notice.
    if (status[0]) std::snprintf(line, sizeof line, "%s", status);
    else std::snprintf(line, sizeof line, "NEW VERSION V%s AVAILABLE", version);
    centred_text(0, -262, 1.8f, yellow, line);
    return;
  }
  draw_rect(20, -229, 320, -195, upd ? highlight : button_idle);
  centred_text(170, -219, 2.4f, upd ? highlight : button_text_idle, "UPDATE");
  if (status[0]) centred_text(0, -262, 1.8f, yellow, status);
}

}  // namespace

int next_star_random(star_generator& g) {
  // The unsigned product wraps modulo 2^32, which the sequence relies on. From state 1 the next
  // state is 2745024, and its upper bits give 41.
  g.state = g.state * 214013u + 2531011u;
  return static_cast<int>(g.state >> 16 & 0x7FFF);
}

void seed_stars(menu_scene& scene) {
  for (star& s : scene.stars) {
    s.sx = star_value(scene.generator) * 2 - 1;
    s.sy = star_value(scene.generator) * 2 - 1;
    // Depths are spread at random here, unlike the fixed 1 of a replaced star, so the first stars
    // do not all arrive together.
    s.z = star_value(scene.generator);
  }
}

uint32_t highlight_colour(double t) {
  // The pulse runs between 0.5 and 1 about every 1.26 seconds; at its peak the result equals the
  // constant yellow.
  const double pulse = std::sin(5 * t) * 0.25 + 0.75;
  return 0xFF000000u + static_cast<uint32_t>(static_cast<int>(pulse * 50)) * 0x10000u +
         static_cast<uint32_t>(static_cast<int>(pulse * 230)) * 0x100u +
         static_cast<uint32_t>(static_cast<int>(pulse * 255));
}

void centred_text(float x, float y, float scale, uint32_t colour, const char* text) {
  if (!text || !text[0]) return;
  const float n = static_cast<float>(std::strlen(text));
  stroke_text_with(launcher_glyph, x - 3 * scale * n, y, scale, colour, text);
}

void draw_rect(float x0, float y0, float x1, float y1, uint32_t colour) {
  beam_add_line_default(x0, y0, x1, y0, full, colour);
  beam_add_line_default(x1, y0, x1, y1, full, colour);
  beam_add_line_default(x1, y1, x0, y1, full, colour);
  beam_add_line_default(x0, y1, x0, y0, full, colour);
}

void draw_menu(menu_scene& scene, int selection, double t, double dt) {
  const uint32_t highlight = highlight_colour(t);
  if (beam_ready()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  beam_reset();
  draw_stars(scene, dt);
  centred_text(0, 228, 7, red, "SELECT GAME");
  // Without games the cards are left out; otherwise the pointer must lead to two entries.
  if (scene.games) {
    draw_card(scene.games[0], -255, selection == 0, highlight);
    draw_card(scene.games[1], 255, selection == 1, highlight);
  }
  draw_buttons(scene.update, selection, t, highlight);
  centred_text(0, -282, 2.2f, dark_red, "ARROWS: CHOOSE    ENTER / FIRE: SELECT    ESC: QUIT");
  char version[16];
  std::snprintf(version, sizeof version, "V%s", program_version);
  centred_text(470, -282, 2.2f, dark_red, version);
  beam_flush(scene.projection);
}

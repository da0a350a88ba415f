// The menu picture as the renderer's batches: texts, cards, logos, buttons and the star field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "launcher/menu/menu_draw.h"
#include "render/vector_draw.h"

namespace {

std::vector<line_instance> lines() {
  const beam_batch<line_instance>& b = beam_state().lines;
  return {b.items, b.items + b.count};
}

std::vector<line_instance> coloured(uint32_t colour) {
  std::vector<line_instance> out;
  for (const line_instance& l : lines())
    if (l.colour == colour) out.push_back(l);
  return out;
}

bool has_line(const std::vector<line_instance>& v, float x0, float y0, float x1, float y1) {
  for (const line_instance& l : v)
    if (std::fabs(l.x0 - x0) < 0.01f && std::fabs(l.y0 - y0) < 0.01f && std::fabs(l.x1 - x1) < 0.01f &&
        std::fabs(l.y1 - y1) < 0.01f)
      return true;
  return false;
}

bool has_rect(const std::vector<line_instance>& v, float x0, float y0, float x1, float y1) {
  return has_line(v, x0, y0, x1, y0) && has_line(v, x1, y0, x1, y1) && has_line(v, x1, y1, x0, y1) &&
         has_line(v, x0, y1, x0, y0);
}

struct extent {
  float lo_x = 1e9f, hi_x = -1e9f, lo_y = 1e9f, hi_y = -1e9f;
  int count = 0;
};
extent extent_of(const std::vector<line_instance>& v) {
  extent e;
  for (const line_instance& l : v) {
    e.lo_x = std::min({e.lo_x, l.x0, l.x1});
    e.hi_x = std::max({e.hi_x, l.x0, l.x1});
    e.lo_y = std::min({e.lo_y, l.y0, l.y1});
    e.hi_y = std::max({e.hi_y, l.y0, l.y1});
    ++e.count;
  }
  return e;
}

// Two games: the first with a logo of a blue stroke (0xFF0000 in the dump) and a cyan one at
// intensity 101, the second without strokes.
struct MenuPicture : ::testing::Test {
  game_entry games[2];
  update_state update;
  menu_scene scene;
  void SetUp() override {
    std::strcpy(games[0].title, "CORVANE - 1983");
    std::strcpy(games[1].title, "DREVANTH - 1985");
    games[0].strokes = {{0, 0, 100, 0, 0xFFFF0000u, 255}, {0, 0, 0, 50, 0xFFFFFF00u, 101}};
    games[0].stroke_count = 2;
    games[0].centre_x = 50;
    games[0].centre_y = 25;
    games[0].half_width = 50;
    games[0].half_height = 25;
    scene.games = games;
    scene.update = &update;
    beam_ortho(scene.projection, -533.3333f, 533.3333f, -300, 300, -1, 1);
    beam_reset();
  }
};

TEST(CentredText, CentredOnXWithTheLaunchersGlyphs) {
  beam_reset();
  centred_text(100, 20, 2, 0xFF0000FFu, "AB");
  // The pen starts at 100 - 3 x 2 x 2 = 88: A spans 88..96, B 100..108 (its glyph is 4 wide).
  extent e = extent_of(lines());
  EXPECT_FLOAT_EQ(e.lo_x, 88);
  EXPECT_FLOAT_EQ(e.hi_x, 108);
  EXPECT_FLOAT_EQ(e.lo_y, 20);
  EXPECT_FLOAT_EQ(e.hi_y, 32);
  for (const line_instance& l : lines()) EXPECT_FLOAT_EQ(l.half, 0.44f);

  // '+' and '%' have no glyph here but take their advance; an empty text draws nothing.
  for (const char* text : {"A+A", "A%A", "A A", "AaA"}) {
    beam_reset();
    centred_text(0, 0, 1, 0xFF0000FFu, text);
    e = extent_of(lines());
    EXPECT_FLOAT_EQ(e.lo_x, -9) << text;
    EXPECT_FLOAT_EQ(e.hi_x, 7) << text;
    EXPECT_EQ(e.count, 10) << text;  // two A's of five strokes
  }
  beam_reset();
  centred_text(0, 0, 1, 0xFF0000FFu, "");
  EXPECT_EQ(beam_state().lines.count, 0);
}

TEST(DrawRect, FourEdges) {
  beam_reset();
  draw_rect(-10, -5, 10, 5, 0xFF00FF00u);
  EXPECT_EQ(beam_state().lines.count, 4);
  EXPECT_TRUE(has_rect(lines(), -10, -5, 10, 5));
}

TEST_F(MenuPicture, SelectedCardHasTwoHighlightRectanglesAndFullLogo) {
  const double t = 0.3;
  draw_menu(scene, 0, t, 0);
  const uint32_t hi = highlight_colour(t);
  const double pulse = std::sin(5 * t) * 0.25 + 0.75;
  EXPECT_EQ(hi, 0xFF000000u + static_cast<uint32_t>(pulse * 50) * 0x10000u +
                    static_cast<uint32_t>(pulse * 230) * 0x100u + static_cast<uint32_t>(pulse * 255));
  const std::vector<line_instance> h = coloured(hi);
  EXPECT_TRUE(has_rect(h, -490, -170, -20, 150));
  EXPECT_TRUE(has_rect(h, -497, -177, -13, 157));
  // The other card: one rectangle in the idle colour, none highlighted.
  EXPECT_TRUE(has_rect(coloured(0xFFCC3020u), 20, -170, 490, 150));
  EXPECT_FALSE(has_line(h, 20, -170, 490, -170));

  // Logo: v = min(430 / 100, 230 / 50) = 4.3, centred on (-255, 15).
  const std::vector<line_instance> blue = coloured(0xFFFF0000u);
  ASSERT_EQ(blue.size(), 1u);
  EXPECT_TRUE(has_line(blue, -50 * 4.3f - 255, -25 * 4.3f + 15, 50 * 4.3f - 255, -25 * 4.3f + 15));
  // Intensity 101 at f = 1: 101 / 255 x 1.8 of 255 = 181.8, truncated to 181.
  const std::vector<line_instance> cyan = coloured(0xFFB5B500u);
  ASSERT_EQ(cyan.size(), 1u);
  EXPECT_TRUE(has_line(cyan, -50 * 4.3f - 255, -25 * 4.3f + 15, -50 * 4.3f - 255, 25 * 4.3f + 15));

  // Titles: selected yellow, idle green.
  EXPECT_GT(coloured(0xFF32E6FFu).size(), 0u);
  EXPECT_GT(coloured(0xFF249918u).size(), 0u);
}

TEST_F(MenuPicture, CardWithoutStrokesShowsLogoQuestionMark) {
  draw_menu(scene, 0, 0, 0);
  // Unselected (f = 0.45): 0xFF000000 + 27 x 0x10000 + 114 x 0x100 + 18.
  const std::vector<line_instance> q = coloured(0xFF1B7212u);
  ASSERT_GT(q.size(), 0u);
  const extent e = extent_of(q);
  // "LOGO ?" at scale 4: 6 advances of 24 starting at 255 - 72; '?' has no glyph.
  EXPECT_FLOAT_EQ(e.lo_x, 183);
  EXPECT_FLOAT_EQ(e.hi_x, 183 + 3 * 24 + 16);  // the second O ends the strokes
  EXPECT_FLOAT_EQ(e.lo_y, 10);

  // Selected, the card's logo is dimmed no more and "LOGO ?" is full green.
  beam_reset();
  draw_menu(scene, 1, 0, 0);
  EXPECT_EQ(coloured(0xFF1B7212u).size(), 0u);
  EXPECT_GT(coloured(0xFF3CFF28u).size(), 0u);
  // The first card's logo at f = 0.45: 255 x min(1, 1.8 x 0.45) = 206.55 and 101 x 0.81 = 81.81.
  EXPECT_EQ(coloured(0xFFCE0000u).size(), 1u);
  EXPECT_EQ(coloured(0xFF515100u).size(), 1u);
}

TEST_F(MenuPicture, ButtonsIdleSelectedAndStatusLine) {
  draw_menu(scene, 3, 0.5, 0);
  const uint32_t hi = highlight_colour(0.5);
  EXPECT_TRUE(has_rect(coloured(hi), 20, -229, 320, -195));
  EXPECT_TRUE(has_rect(coloured(0xFFC83C28u), -320, -229, -20, -195));
  EXPECT_EQ(extent_of(coloured(0xFF32E6FFu)).count, 0) << "no status line and no selected title";

  std::strcpy(update.status_text, "UP TO DATE - V1.9");
  beam_reset();
  draw_menu(scene, 2, 0.5, 0);
  EXPECT_TRUE(has_rect(coloured(hi), -320, -229, -20, -195));
  const extent status = extent_of(coloured(0xFF32E6FFu));
  EXPECT_FLOAT_EQ(status.lo_y, -262);
  EXPECT_NEAR((status.lo_x + status.hi_x) / 2, -1.8f, 0.01f);  // centred: the last glyph is 4 of 6 wide
}

TEST_F(MenuPicture, AvailableUpdateBlinksWhateverTheSelection) {
  std::strcpy(update.latest_version, "2.0.1");
  update.update_available.store(1);
  for (int selection : {0, 3}) {
    for (double t : {0.1, 0.1 + 1.0 / 3}) {
      beam_reset();
      draw_menu(scene, selection, t, 0);
      const uint32_t colour = static_cast<int>(t * 3) % 2 ? 0xFF2828FFu : 0xFF32E6FFu;
      const std::vector<line_instance> v = coloured(colour);
      EXPECT_TRUE(has_rect(v, 20, -229, 320, -195)) << selection << " at " << t;
      EXPECT_TRUE(has_rect(v, 14, -235, 326, -189)) << selection << " at " << t;
      const uint32_t other = colour == 0xFF2828FFu ? 0xFF32E6FFu : 0xFF2828FFu;
      EXPECT_FALSE(has_line(coloured(other), 20, -229, 320, -229)) << selection << " at " << t;
      // Selected, a third frame in the highlight colour shows it whatever the blink.
      EXPECT_EQ(has_rect(coloured(highlight_colour(t)), 8, -241, 332, -183), selection == 3)
          << selection << " at " << t;
    }
  }
  // "NEW VERSION V2.0.1 AVAILABLE" at (0, -262): 28 characters of 10.8 at scale 1.8.
  beam_reset();
  draw_menu(scene, 0, 0.1, 0);
  bool line_found = false;
  for (const line_instance& l : coloured(0xFF32E6FFu))
    if (l.y0 >= -262 && l.y0 <= -262 + 6 * 1.8f && std::min(l.x0, l.x1) < -140) line_found = true;
  EXPECT_TRUE(line_found);
}

TEST_F(MenuPicture, StarsMoveWithDtAndStartFromTheSameSky) {
  seed_stars(scene);
  menu_scene again;
  seed_stars(again);
  for (int i = 0; i < star_count; ++i) {
    EXPECT_EQ(scene.stars[i].sx, again.stars[i].sx);
    EXPECT_EQ(scene.stars[i].z, again.stars[i].z);
    EXPECT_GE(scene.stars[i].sx, -1);
    EXPECT_LE(scene.stars[i].sx, 1);
  }
  // Move a known star: z 0.5 - 0.2 x 0.25 = 0.45; at (0.1, -0.1) it lies at (66.7, -66.7).
  for (star& s : scene.stars) s = {0.0f, 0.0f, 1.0f};  // all at the centre, drawn dark
  scene.stars[0] = {0.1f, -0.1f, 0.5f};
  draw_menu(scene, 0, 0, 0.2);
  EXPECT_FLOAT_EQ(scene.stars[0].z, 0.45f);
  const int grey = static_cast<int>((1 - 0.45f) * 255);
  const uint32_t c = 0xFF000000u | grey << 16 | grey << 8 | grey;
  const float x = 0.1f / 0.45f * 300, y = -0.1f / 0.45f * 300;
  EXPECT_TRUE(has_line(coloured(c), x, y, x + 0.5f, y));
  // A star that leaves the screen is not drawn and starts again next frame.
  scene.stars[0] = {0.9f, 0.0f, 0.3f};  // 0.9 / 0.25 x 300 = 1080
  draw_menu(scene, 0, 0, 0.2);
  EXPECT_EQ(scene.stars[0].z, 0.0f);
  draw_menu(scene, 0, 0, 0.0);
  EXPECT_EQ(scene.stars[0].z, 1.0f);
}

TEST(StarGenerator, RangeAndSequence) {
  star_generator g;
  int lo = 32767, hi = 0;
  for (int i = 0; i < 10000; ++i) {
    const int r = next_star_random(g);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  EXPECT_GE(lo, 0);
  EXPECT_LE(hi, 32767);
  EXPECT_GT(hi - lo, 32000);
  star_generator a, b;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(next_star_random(a), next_star_random(b));
}

}  // namespace

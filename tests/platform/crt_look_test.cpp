// The CRT look read back from the GL context: the bloom's reach, overdrive, dots, the decay at
// display-refresh steps, shots, the settings and the LOOK entry; and that the classic look
// does not see the CRT settings.
#include <GL/glew.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/ini.h"
#include "platform/options_overlay.h"
#include "platform_fixture.h"
#include "render/crt_look.h"
#include "render/vector_draw.h"

namespace {

constexpr uint32_t white = 0xFFFFFFFFu, green = 0xFF00FF00u;

// A picture drawn off-screen at a chosen time, as the window would show it.
struct frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // bottom row first, as GL reads it
  // Red + green + blue at a pixel (x from the left, y from the bottom).
  int light(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return p[0] + p[1] + p[2];
  }
};

frame render_at(double now_ms, int width, int height) {
  frame f;
  f.width = width;
  f.height = height;
  f.rgb.resize(static_cast<size_t>(width) * height * 3);
  GLuint fbo = 0, rbo = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &rbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, rbo);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbo);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, width, height);
  update_line_metrics(width);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  draw_screen(now_ms, false);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, f.rgb.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &rbo);
  glDeleteFramebuffers(1, &fbo);
  SetGLViewport(g_plat.gl, g_plat.win.client_w, g_plat.win.client_h, g_plat.screen.logical_width, 720);
  update_line_metrics();
  return f;
}

struct CrtLook : ::testing::Test {
  platform_settings saved;
  void SetUp() override {
    REQUIRE_PLATFORM();
    saved = g_settings;
    set_widescreen(false);
    g_settings.look = 1;
    g_settings.phosphor_ms = 0;
    g_settings.brightness = 1.6f;
    g_settings.crt_bloom = 2.0f;
    g_settings.crt_bloom_radius = 16.0f;
    g_settings.crt_overdrive = 0.5f;
  }
  void TearDown() override {
    if (!the_platform().started) return;
    g_settings = saved;
    set_widescreen(false);
  }
  frame render(int width = 960, int height = 720) { return render_at(plat_clock_ms(), width, height); }
};

// The light above a horizontal stroke on row `row`, column x, for d = 0..reach pixels.
std::vector<int> profile_above(const frame& f, int x, int row, int reach) {
  std::vector<int> p;
  for (int d = 0; d <= reach && row + d < f.height; ++d) p.push_back(f.light(x, row + d));
  return p;
}

// The first distance from `from` on where the halo falls under a fifth of its value there;
// the glass tint (the light far away) is taken off first.
int fifth_distance(const std::vector<int>& p, int from) {
  const int floor_light = p.back();
  const double start = p[static_cast<size_t>(from)] - floor_light;
  for (size_t d = static_cast<size_t>(from); d < p.size(); ++d)
    if (p[d] - floor_light < 0.2 * start) return static_cast<int>(d);
  return static_cast<int>(p.size());
}

// Light falls off around a stroke over the set radius, which is counted in pixels of the
// 720-row screen: twice the radius reaches twice as far, and a screen twice as tall shows the
// same radius twice as many pixels wide.
TEST_F(CrtLook, BloomFallsOffWithTheSetRadius) {
  hand_over({{20, 140, 230, 140, white, 160}});  // logical y 0: the middle row
  g_settings.crt_bloom = 4;                      // the most glow, for the most levels to read
  struct row {
    float radius;
    int height;
    int scale;  // radius in pixels of that picture
  } rows[] = {{16, 720, 16}, {32, 720, 32}, {16, 1440, 32}};
  int reach[3] = {};
  for (int i = 0; i < 3; ++i) {
    g_settings.crt_bloom_radius = rows[i].radius;
    const frame f = render(rows[i].height * 4 / 3, rows[i].height);
    const std::vector<int> p = profile_above(f, f.width / 2, rows[i].height / 2, rows[i].scale * 5);
    const int from = rows[i].scale / 2;  // past the stroke
    const int halo = p[static_cast<size_t>(from)] - p.back();
    ASSERT_GT(halo, 30) << "radius " << rows[i].radius;
    reach[i] = fifth_distance(p, from);
    EXPECT_GE(reach[i], rows[i].scale / 2 + 0.3 * rows[i].scale) << "radius " << rows[i].radius;
    EXPECT_LE(reach[i], 2 * rows[i].scale) << "radius " << rows[i].radius;
    // Dark but for the tint at three times the radius.
    EXPECT_LE(p[static_cast<size_t>(rows[i].scale * 3)] - p.back(), 0.05 * halo) << "radius " << rows[i].radius;
  }
  EXPECT_NEAR(static_cast<double>(reach[1]) / reach[0], 2.0, 0.35);
  EXPECT_NEAR(static_cast<double>(reach[2]) / reach[0], 2.0, 0.35);
  // No bloom: nothing beyond the stroke's own edge but the tint.
  g_settings.crt_bloom = 0;
  const frame f = render();
  const std::vector<int> p = profile_above(f, 480, 360, 80);
  EXPECT_LE(p[6] - p.back(), 1);
}

// The equivalent width of a stroke across (its light summed over the light on its axis), with
// the bloom off so only the stroke itself counts.
double equivalent_width(const frame& f, int x, int row) {
  int peak = 0, sum = 0;
  for (int y = row - 12; y <= row + 12; ++y) {
    peak = std::max(peak, f.light(x, y));
    sum += f.light(x, y);
  }
  return peak > 0 ? static_cast<double>(sum) / peak : 0;
}

TEST_F(CrtLook, ABrightStrokeIsWiderThanADimOne) {
  g_settings.crt_bloom = 0;
  g_settings.crt_overdrive = 1;
  g_settings.linewidth = 4;  // 4.8 pixels at 720 rows
  // Intensity 255 at brightness 1.6 is 1.6 x full colour; intensity 100 stays under it.
  hand_over({{20, 100, 230, 100, green, 255}, {20, 180, 230, 180, green, 100}});
  const frame f = render();
  const double bright = equivalent_width(f, 480, 463), dim = equivalent_width(f, 480, 257);
  EXPECT_GT(bright, 1.25 * dim) << "bright " << bright << ", dim " << dim;
  // Without overdrive both are about as wide (the shoulder flattens the bright one's axis a little).
  g_settings.crt_overdrive = 0;
  const frame g = render();
  EXPECT_NEAR(equivalent_width(g, 480, 463), equivalent_width(g, 480, 257), 0.1 * dim);
}

TEST_F(CrtLook, ADotIsBrighterThanAStrokeOfTheSameIntensity) {
  // A dot on the left, a stroke on the right, far enough apart for their glows not to meet.
  hand_over({{40, 140, 40, 140, green, 60}, {150, 140, 230, 140, green, 60}});  // the dot at pixel 154
  const frame f = render();
  int dot = 0, stroke = 0;
  for (int y = 350; y < 370; ++y) {
    for (int x = 140; x < 170; ++x) dot = std::max(dot, f.light(x, y));
    stroke = std::max(stroke, f.light(700, y));
  }
  EXPECT_GT(dot, 1.25 * stroke) << "dot " << dot << ", stroke " << stroke;
  // In the classic look the dot is not brighter than the stroke.
  g_settings.look = 0;
  const frame c = render();
  int classic_dot = 0, classic_stroke = 0;
  for (int y = 350; y < 370; ++y) {
    for (int x = 140; x < 170; ++x) classic_dot = std::max(classic_dot, c.light(x, y));
    classic_stroke = std::max(classic_stroke, c.light(700, y));
  }
  EXPECT_LE(classic_dot, classic_stroke);
}

// A display refreshing at 144 Hz redraws the decay for the time passed since the older
// picture closed: the older picture's light follows exp(-t / phosphor_ms) refresh by refresh,
// in both looks, and is gone from the first refresh on which it is under 2 %.
TEST_F(CrtLook, DecayAtDisplayRefreshStepsFollowsThePhosphorSetting) {
  g_settings.phosphor_ms = 12;
  g_settings.crt_bloom_radius = 4;  // keeps the newer picture's glow off the older one
  for (const int look : {0, 1}) {
    g_settings.look = look;
    // Intensity 60 keeps the CRT look's light under its shoulder, where it is proportional.
    hand_over({{20, 100, 230, 100, white, 60}});  // older: logical y 85.7, row 463
    const double closed = g_plat.screen.ring.slots[g_plat.screen.ring.last_closed].close_time;
    hand_over({{20, 200, 230, 200, white, 60}});  // newer, lower down
    const double step = 1000.0 / 144.0;
    const frame far = render_at(closed + 100 * step, 960, 720);  // older picture long gone
    const int floor_light = far.light(480, 463);
    double first = 0;
    for (int k = 0; k <= 7; ++k) {
      const frame f = render_at(closed + k * step, 960, 720);
      const double light = f.light(480, 463) - floor_light;
      const double fade = std::exp(-k * step / 12.0);
      if (k == 0) first = light;
      if (k <= 6) {  // exp(-6 x 6.94 / 12) = 0.031: still drawn
        EXPECT_NEAR(light / first, fade, 0.03) << "look " << look << ", refresh " << k;
      } else {  // 0.018: under 2 %, not drawn
        EXPECT_EQ(light, 0) << "look " << look << ", refresh " << k;
      }
    }
    EXPECT_GT(first, 150) << "look " << look;
  }
}

// Shots are taken in the look in force; the classic look ignores the CRT settings.
TEST_F(CrtLook, ShotsUseTheLookAndClassicIgnoresTheCrtSettings) {
  const std::filesystem::path dir = test_dir("crt_shots");
  hand_over({{20, 140, 230, 140, white, 100}});
  g_options.shot_size_given = false;
  auto shoot = [&](const char* name) {
    rgb_image img;
    EXPECT_EQ(plat_save_shot((dir / name).c_str()), 0);
    EXPECT_TRUE(read_png(dir / name, img));
    return img;
  };
  const rgb_image crt = shoot("crt.png");
  g_settings.look = 0;
  const rgb_image classic = shoot("classic.png");
  g_settings.crt_bloom = 4;
  g_settings.crt_bloom_radius = 64;
  g_settings.crt_overdrive = 1;
  g_settings.crt_curvature = 0.25f;
  const rgb_image classic_again = shoot("classic2.png");
  ASSERT_EQ(crt.width, classic.width);
  EXPECT_EQ(classic.rgb, classic_again.rgb);
  // 10 rows above the stroke (row 360 from the top): the glow in the CRT shot, black in the classic.
  EXPECT_GT(crt.at(480, 350)[1], 8);
  EXPECT_EQ(classic.at(480, 350)[1], 0);
  // The curved glass leaves the corners black.
  g_settings.look = 2;
  const rgb_image curved = shoot("curved.png");
  EXPECT_EQ(curved.at(0, 0)[0] + curved.at(0, 0)[1] + curved.at(0, 0)[2], 0);
  EXPECT_GT(crt.at(0, 0)[2], 0);  // the flat glass's tint reaches the corner
}

// Where the look cannot run (here: an empty viewport) it changes nothing and the caller draws
// the classic look.
TEST_F(CrtLook, RefusedOnAnEmptyViewportLeavingTheFramebufferAlone) {
  GLint before = -1, after = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
  glViewport(0, 0, 0, 0);
  EXPECT_FALSE(crt_begin(look_settings()));
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
  EXPECT_EQ(after, before);
  SetGLViewport(g_plat.gl, g_plat.win.client_w, g_plat.win.client_h, g_plat.screen.logical_width, 720);
  EXPECT_TRUE(crt_begin(look_settings()));  // a real viewport again
  crt_end();
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
  EXPECT_EQ(after, before);
}

TEST(CrtSettings, ReadWithTheirLimitsInOneBlock) {
  REQUIRE_PLATFORM();
  const std::filesystem::path dir = test_dir("crt_keys_" + std::to_string(getpid()));
  struct row {
    const char* file;
    int look;
    float bloom, radius, overdrive, curvature;
  } rows[] = {
      {"", 0, 2.0f, 16.0f, 0.5f, 0.06f},
      {"look=2\ncrt_bloom=4\ncrt_bloom_radius=64\ncrt_overdrive=1\ncrt_curvature=0.25\n", 2, 4, 64, 1, 0.25f},
      {"look=3\ncrt_bloom=4.5\ncrt_bloom_radius=65\ncrt_overdrive=1.1\ncrt_curvature=0.3\n", 2, 4, 64, 1, 0.25f},
      {"look=-1\ncrt_bloom=-1\ncrt_bloom_radius=-1\ncrt_overdrive=-1\ncrt_curvature=-1\n", 0, 0, 0, 0, 0},
  };
  const std::string platform_ini = config_file();
  for (const row& r : rows) {
    std::ofstream(dir / "c.ini") << "[vector]\n" << r.file;
    set_config_file((dir / "c.ini").c_str());
    platform_settings s;
    read_look_settings(s);
    set_config_file(platform_ini.c_str());
    EXPECT_EQ(s.look, r.look) << r.file;
    EXPECT_FLOAT_EQ(s.crt_bloom, r.bloom) << r.file;
    EXPECT_FLOAT_EQ(s.crt_bloom_radius, r.radius) << r.file;
    EXPECT_FLOAT_EQ(s.crt_overdrive, r.overdrive) << r.file;
    EXPECT_FLOAT_EQ(s.crt_curvature, r.curvature) << r.file;
    const std::string text = slurp(dir / "c.ini");
    EXPECT_NE(text.find("look=" + std::to_string(r.look) + "\ncrt_bloom="), std::string::npos) << text;
  }
}

TEST(CrtOverlay, LookEntryCyclesAndIsSaved) {
  REQUIRE_PLATFORM();
  overlay_state o;
  platform_settings s;
  o.selection = overlay_look;
  char text[32];
  const char* expected[] = {"CRT", "CRT CURVED", "CLASSIC", "CRT"};
  for (const char* e : expected) {
    const overlay_result r = options_adjust(o, s, +1);
    EXPECT_TRUE(r.save);
    overlay_value_text(o, s, false, overlay_look, text, sizeof text);
    EXPECT_STREQ(text, e);
  }
  options_adjust(o, s, -1);
  options_adjust(o, s, -1);
  EXPECT_EQ(s.look, 2);  // Left from CLASSIC wraps to CRT CURVED
  EXPECT_EQ(o.preset, -1);
  o.preset = 1;  // the look is no part of a preset
  options_adjust(o, s, +1);
  EXPECT_EQ(o.preset, 1);
  EXPECT_STREQ(overlay_label(overlay_look), "LOOK");
  EXPECT_STREQ(overlay_label(overlay_play), "PLAY");
  const int look = g_settings.look;
  g_settings.look = 1;
  options_save(g_settings);
  EXPECT_EQ(read_config_int("vector", "look", 0), 1);
  g_settings.look = look;
  options_save(g_settings);
}

}  // namespace

// Pictures rendered off-screen into PNG files, .vec dumps, persistence, 4:3 against 16:9.
#include <GL/glew.h>

#include <cmath>

#include "platform/plat_init.h"
#include "platform_fixture.h"
#include "render/vector_draw.h"
#include "shell/shot_files.h"

namespace {

constexpr uint32_t red = 0xFF0000FFu;

struct GlShots : ::testing::Test {
  std::filesystem::path dir;
  void SetUp() override {
    REQUIRE_PLATFORM();
    dir = test_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    set_widescreen(false);
    g_settings.phosphor_ms = 0;
    g_settings.brightness = 1.0f;
    g_options.shot_width = 960;
    g_options.shot_height = 720;
    g_options.shot_size_given = false;
  }
  void TearDown() override { g_options.shot_size_given = false; }
  void given_size(int width, int height) {
    g_options.shot_width = width;
    g_options.shot_height = height;
    g_options.shot_size_given = true;
  }
  rgb_image shoot(const char* name) {
    rgb_image img;
    EXPECT_EQ(plat_save_shot((dir / name).c_str()), 0);
    EXPECT_TRUE(read_png(dir / name, img));
    return img;
  }
};

int max_red(const rgb_image& img, int x0, int y0, int x1, int y1) {
  int m = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) m = std::max(m, static_cast<int>(img.at(x, y)[0]));
  return m;
}

TEST_F(GlShots, RedStrokeAcrossTheMiddle) {
  hand_over({{-10, 140, 260, 140, red, 255}});
  const rgb_image img = shoot("stroke.png");
  ASSERT_EQ(img.width, 960);
  ASSERT_EQ(img.height, 720);
  // The clipped stroke spans the whole 4:3 width on row 360 (y 0 in logical units).
  for (int x : {4, 240, 480, 720, 955}) {
    const int peak = max_red(img, x, 356, x, 364);
    EXPECT_GE(peak, 200) << "x " << x;
  }
  EXPECT_EQ(img.at(480, 360)[1], 0);
  EXPECT_EQ(img.at(480, 360)[2], 0);
  EXPECT_EQ(max_red(img, 0, 0, 959, 340), 0);
  EXPECT_EQ(max_red(img, 0, 380, 959, 719), 0);
  EXPECT_EQ(slurp(dir / "missing.vec"), "");
  ASSERT_EQ(plat_save_shot((dir / "s.vec").c_str()), 0);
  EXPECT_EQ(slurp(dir / "s.vec"), "-400.00 0.00 400.00 0.00 0000FF 255\n");
}

TEST_F(GlShots, DotIsARoundSpot) {
  hand_over({{125, 140, 125, 140, red, 255}});
  const rgb_image img = shoot("dot.png");
  EXPECT_GE(img.at(480, 360)[0], 150);
  EXPECT_EQ(max_red(img, 470, 340, 490, 345), 0);  // 15 pixels above: dark
  EXPECT_EQ(max_red(img, 0, 0, 959, 330), 0);
}

TEST_F(GlShots, CornerJoinHasNoBrightBlot) {
  // An L: along y = 140 from x 60 to 125, then down to y 200. Where the two strokes overlap
  // they add (two beams), but the join disc only raises each channel to its own value: the
  // corner stays at most twice a stroke, where an added disc would make it three times.
  // Intensity 60 keeps all of that below saturation.
  hand_over({{60, 140, 125, 140, red, 60}, {125, 140, 125, 200, red, 60}});
  const rgb_image img = shoot("corner.png");
  const int mid_stroke = max_red(img, 300, 350, 300, 370);  // middle of the horizontal stroke
  const int corner = max_red(img, 470, 350, 490, 370);
  const int free_end = max_red(img, 220, 350, 240, 370);  // the disc at the free end
  EXPECT_GE(mid_stroke, 50);
  EXPECT_LE(corner, 2 * mid_stroke + 6) << "corner " << corner << " against stroke " << mid_stroke;
  EXPECT_GE(corner, mid_stroke);
  EXPECT_LE(free_end, mid_stroke + 6);
}

TEST_F(GlShots, PersistenceFadesOlderPictures) {
  hand_over({{50, 100, 200, 100, red, 255}});  // older: logical y 85.7
  hand_over({{50, 180, 200, 180, red, 255}});  // newest: logical y -85.7
  picture_ring& ring = g_plat.screen.ring;
  const int older = (ring.last_closed + ring_slots - 1) % ring_slots;
  // phosphor 0: only the newest picture.
  rgb_image img = shoot("p0.png");
  // 720 pixels for 600 logical units: y -85.7 is row 463, y 85.7 row 257.
  const int newest = max_red(img, 470, 453, 490, 473);
  EXPECT_GE(newest, 200);
  EXPECT_EQ(max_red(img, 470, 247, 490, 267), 0);
  // Older picture one time constant old: drawn at exp(-1) = 37 %. (A long constant keeps the
  // few milliseconds a shot takes out of the result.)
  g_settings.phosphor_ms = 1000;
  ring.slots[older].close_time = plat_clock_ms() - 1000;
  img = shoot("p12.png");
  const int faded = max_red(img, 470, 247, 490, 267);
  EXPECT_NEAR(faded, 0.368 * newest, 12) << "newest " << newest;
  // Older than ln 50 time constants: not drawn.
  ring.slots[older].close_time = plat_clock_ms() - 4000;
  img = shoot("p60.png");
  EXPECT_EQ(max_red(img, 470, 247, 490, 267), 0);
}

TEST_F(GlShots, PersistenceScalesColoursByIntensityAndBrightness) {
  g_settings.brightness = 1.6f;
  hand_over({{50, 100, 200, 100, red, 128}, {50, 120, 200, 120, red, 0}, {50, 130, 200, 130, 0xFF804020u, 255}});
  draw_persistence(plat_clock_ms());
  const auto& lines = beam_state().lines;
  ASSERT_EQ(lines.count, 2);                      // intensity 0 gives no renderer line
  EXPECT_EQ(lines.items[0].colour, 0xFF0000CDu);  // l = 0.803: red 205
  EXPECT_EQ(lines.items[1].colour, 0xFF804020u);  // l capped at 1
  EXPECT_FLOAT_EQ(lines.items[0].half, beam_line_width() * 0.5f);
}

TEST_F(GlShots, WideScreenShowsMoreToTheSidesSqueezedIntoAGiven4To3Shot) {
  given_size(960, 720);
  set_widescreen(true);
  hand_over({{-10, 140, 260, 140, red, 255}});
  rgb_image img = shoot("wide.png");
  // Stored whole from -432 to 432 of +-533.33: pixels 91..869 of 960.
  EXPECT_EQ(max_red(img, 0, 350, 80, 370), 0);
  EXPECT_GE(max_red(img, 100, 350, 100, 370), 200);
  EXPECT_GE(max_red(img, 860, 350, 860, 370), 200);
  EXPECT_EQ(max_red(img, 880, 350, 959, 370), 0);
  ASSERT_EQ(plat_save_shot((dir / "w.vec").c_str()), 0);
  EXPECT_EQ(slurp(dir / "w.vec"), "-432.00 0.00 432.00 0.00 0000FF 255\n");
  set_widescreen(false);
  hand_over({{-10, 140, 260, 140, red, 255}});
  img = shoot("narrow.png");
  EXPECT_GE(max_red(img, 4, 350, 4, 370), 200);
}

// Without --shot-size a shot has the screen's shape, so the wide picture keeps its proportions.
TEST_F(GlShots, ShotTakesTheShapeOfTheScreenMode) {
  struct mode {
    bool widescreen;
    int width;
    int stroke_left, stroke_right;  // pixels of the stroke's ends at +-432 logical units
  } modes[] = {{false, 960, 0, 959}, {true, 1280, 122, 1158}};
  for (const mode& m : modes) {
    set_widescreen(m.widescreen);
    hand_over({{-10, 140, 260, 140, red, 255}});
    const rgb_image img = shoot(m.widescreen ? "wide-shape.png" : "narrow-shape.png");
    ASSERT_EQ(img.width, m.width) << "wide " << m.widescreen;
    ASSERT_EQ(img.height, 720) << "wide " << m.widescreen;
    // One logical unit is 1.2 pixels in both modes: nothing is squeezed.
    EXPECT_GE(max_red(img, m.stroke_left + 4, 350, m.stroke_left + 4, 370), 200) << "wide " << m.widescreen;
    EXPECT_GE(max_red(img, m.stroke_right - 4, 350, m.stroke_right - 4, 370), 200) << "wide " << m.widescreen;
    if (m.widescreen) {
      EXPECT_EQ(max_red(img, 0, 350, m.stroke_left - 10, 370), 0);
      EXPECT_EQ(max_red(img, m.stroke_right + 10, 350, m.width - 1, 370), 0);
    }
  }
  set_widescreen(false);
}

TEST_F(GlShots, ShotSizeAndNames) {
  hand_over({{-10, 140, 260, 140, red, 255}});
  given_size(100, 10);
  const rgb_image img = shoot("small.png");
  EXPECT_EQ(img.width, 100);
  EXPECT_EQ(img.height, 10);
  // One letter and the extension in capitals: a dump. Only the extension: a PNG.
  ASSERT_EQ(plat_save_shot((dir / "a.VEC").c_str()), 0);
  EXPECT_EQ(slurp(dir / "a.VEC").substr(0, 8), "-400.00 ");
  EXPECT_FALSE(is_vec_name(".vec"));
  ASSERT_EQ(plat_save_shot((dir / "b.png").c_str()), 0);
  EXPECT_EQ(slurp(dir / "b.png").substr(1, 3), "PNG");
  EXPECT_NE(plat_save_shot((dir / "no" / "such" / "f.png").c_str()), 0);
  EXPECT_NE(plat_save_shot((dir / "no" / "such" / "f.vec").c_str()), 0);
}

TEST_F(GlShots, SizesBeyondTheOpenGLLimitsFallBackToTheDefault) {
  hand_over({{-10, 140, 260, 140, red, 255}});
  GLint renderbuffer = 0, viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  const int limit = std::min<int>(renderbuffer, viewport[0]);
  ASSERT_GT(limit, 960);
  // At the limit itself the size is kept.
  given_size(limit, 16);
  rgb_image img = shoot("limit.png");
  EXPECT_EQ(img.width, limit);
  EXPECT_EQ(img.height, 16);
  struct row {
    int width, height;
  } rows[] = {{100000, 100000}, {limit + 1, 16}, {16, 100000}};
  for (const row& r : rows) {
    given_size(r.width, r.height);
    img = shoot("big.png");
    EXPECT_EQ(img.width, 960) << r.width << "x" << r.height;
    EXPECT_EQ(img.height, 720) << r.width << "x" << r.height;
    EXPECT_GE(max_red(img, 4, 350, 4, 370), 200) << r.width << "x" << r.height;  // the picture is there
    const std::string line =
        "shot: " + std::to_string(r.width) + "x" + std::to_string(r.height) + " is beyond the OpenGL limit";
    EXPECT_NE(slurp(the_platform().dir / "corvane.log").find(line), std::string::npos) << line;
  }
}

TEST_F(GlShots, WindowViewportAndMetricsAreRestored) {
  hand_over({{-10, 140, 260, 140, red, 255}});
  update_line_metrics();
  const float width = beam_line_width(), smoothing = beam_smoothing();
  shoot("restore.png");
  EXPECT_FLOAT_EQ(beam_line_width(), width);
  EXPECT_FLOAT_EQ(beam_smoothing(), smoothing);
}

}  // namespace

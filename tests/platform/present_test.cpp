// The present-if-needed rule, window resizes, and the picture hand-over's present.
#include "platform/options_overlay.h"
#include "platform_fixture.h"
#include "render/vector_draw.h"

namespace {

struct Presentation : ::testing::Test {
  void SetUp() override {
    REQUIRE_PLATFORM();
    g_options.hidden = false;  // the rule as in a shown window; the window itself stays hidden
    g_plat.overlay.open = false;
    g_settings.present_monitor = false;
    plat_present();
  }
  void TearDown() override {
    g_options.hidden = true;
    g_settings.present_monitor = false;
    g_plat.overlay.open = false;
  }
};

TEST_F(Presentation, OnlyWhenDirtyMonitorPacedOrOverlayOpen) {
  EXPECT_FALSE(g_plat.win.dirty);
  const uint32_t presented = plat_display_counts().presented;
  hand_over({{-10, 140, 260, 140, 0xFF0000FFu, 255}});  // a closed picture presents at once
  EXPECT_FALSE(g_plat.win.dirty);
  EXPECT_EQ(plat_display_counts().presented, presented + 1);
  g_plat.win.dirty = true;
  plat_redraw_if_needed();
  EXPECT_FALSE(g_plat.win.dirty);
  // Nothing to do: no present (dirty stays as a marker we set by hand).
  g_plat.win.dirty = false;
  beam_reset();
  plat_redraw_if_needed();
  EXPECT_EQ(beam_state().lines.count, 0);
  // present_monitor presents on every pass.
  g_settings.present_monitor = true;
  plat_redraw_if_needed();
  EXPECT_GT(beam_state().lines.count, 0);
  g_settings.present_monitor = false;
  // The overlay open: its page instead of the picture.
  options_open(g_plat.overlay);
  beam_reset();
  plat_redraw_if_needed();
  EXPECT_GT(beam_state().lines.count, 40);
  // Hidden runs never present from the loop.
  g_options.hidden = true;
  beam_reset();
  plat_redraw_if_needed();
  EXPECT_EQ(beam_state().lines.count, 0);
}

TEST_F(Presentation, ResizeRefreshesViewportMetricsAndMarksDirty) {
  int w0 = 0, h0 = 0;
  SDL_GetWindowSize(plat_window(), &w0, &h0);
  SDL_SetWindowSize(plat_window(), 640, 480);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(plat_window());
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  SDL_PushEvent(&e);
  pump();
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(plat_window(), &dw, &dh);
  EXPECT_EQ(dw, 640);
  EXPECT_EQ(g_plat.win.client_w, dw);
  EXPECT_EQ(g_plat.win.client_h, dh);
  EXPECT_TRUE(g_plat.win.dirty);
  const double v = 720.0 * dw > g_plat.screen.logical_width * dh ? g_plat.screen.logical_width * dh / 720.0 : dw;
  EXPECT_NEAR(beam_smoothing(), g_settings.line_smoothing * 600.0 * logical_aspect() / v, 1e-4);
  SDL_SetWindowSize(plat_window(), w0, h0);
  SDL_PushEvent(&e);
  pump();
}

}  // namespace

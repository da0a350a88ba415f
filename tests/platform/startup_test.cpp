// A first start writes the INI file with every key in the start-up order.
#include <sstream>

#include "base/ini.h"
#include "platform/sys_gl.h"
#include "platform_fixture.h"
#include "render/gl_version.h"
#include "render/vector_draw.h"

namespace {

// Reduces the INI text to its skeleton before comparing: each section header starts a new line and
// each key follows after one space, its value cut off at '='. So "[dips]" and its two keys become
// "\n[dips] dsw0 dsw1". A missing, extra or moved key changes the string, while a changed value
// does not.
TEST(PlatformStartUp, FirstStartWritesEveryKeyInOrder) {
  REQUIRE_PLATFORM();
  std::istringstream in(the_platform().first_ini);
  std::string line, layout;
  while (std::getline(in, line)) {
    // Blank lines would otherwise add a stray space to the layout, and line[0] would be just the
    // terminator.
    if (line.empty()) continue;
    layout += line[0] == '[' ? '\n' : ' ';
    layout += line[0] == '[' ? line : line.substr(0, line.find('='));
  }
  EXPECT_EQ(layout,
            "\n[main] rom_dir vsync present_monitor fullscreen widescreen save_states rewind_mib"
            "\n[dips] dsw0 dsw1"
            "\n[vector] phosphor_ms brightness linewidth line_smoothing gain corner_strength fire_point_size look"
            " crt_bloom crt_bloom_radius crt_overdrive crt_curvature"
            "\n[input] mouse_sensitivity key_rate invert_pitch autofire autofire_hz mouse_capture"
            "\n[joystick] button_fire_r button_fire_l button_thumb_r button_thumb_l button_coin ignore deadzone"
            "\n[controls] fire_r fire_l thumb_r thumb_l coin_l coin_r coin_aux slam yoke_left yoke_right yoke_up"
            " yoke_down pause snapshot key_map_logged"
            "\n[sound] volume pokey_volume speech_volume latency_blocks");
}

TEST(PlatformStartUp, VectorKeysAreReadOnceWithTheirLimits) {
  REQUIRE_PLATFORM();
  // The process id in the folder name keeps test processes that run at the same time out of each
  // other's file.
  const std::filesystem::path dir = test_dir("vector_keys_" + std::to_string(getpid()));
  std::ofstream(dir / "v.ini") << "[vector]\nlinewidth=0.05\nline_smoothing=-2\ngain=-20\n";
  const std::string platform_ini = config_file();
  set_config_file((dir / "v.ini").c_str());
  platform_settings s;
  read_line_settings(s);
  read_beam_settings(s);
  // The INI path outlives this test, so the platform's own file is put back before the checks.
  set_config_file(platform_ini.c_str());
  // 0.05 is raised to the lower limit 0.1 and -2 to 0, while gain -20 is within its range and
  // stays. The two keys absent from the file come back as their defaults, 1 and 10.
  EXPECT_FLOAT_EQ(s.linewidth, 0.1f);
  EXPECT_FLOAT_EQ(s.line_smoothing, 0.0f);
  EXPECT_EQ(s.gain, -20);
  EXPECT_FLOAT_EQ(s.corner_strength, 1.0f);
  EXPECT_FLOAT_EQ(s.fire_point_size, 10.0f);
  // Reading also writes: the limited values replace the given ones and the absent keys are
  // appended with their defaults.
  EXPECT_EQ(slurp(dir / "v.ini"),
            "[vector]\nlinewidth=0.100000\nline_smoothing=0.000000\ngain=-20\ncorner_strength=1.000000\n"
            "fire_point_size=10.000000\n");
}

TEST(PlatformStartUp, ContextRendererAndLogLines) {
  REQUIRE_PLATFORM();
  EXPECT_TRUE(IsModernGLPath());
  EXPECT_TRUE(beam_ready());
  const std::string log = slurp(the_platform().dir / "corvane.log");
  // Each text is searched from the start of the log, so their order is not checked.
  for (const char* text :
       {"plat_init: starting (hidden)", "CheckGLVersionSupport: OpenGL ", "  Renderer: ", "Requested an OpenGL ",
        "SetSwapMode: ", "vector_draw ready (linewidth 2.00, smoothing 1.00, gain 0)",
        "joystick: SDL joystick API installed, "})
    EXPECT_NE(log.find(text), std::string::npos) << text;
  // Hidden runs never show the window.
  EXPECT_TRUE(SDL_GetWindowFlags(plat_window()) & SDL_WINDOW_HIDDEN);
}

// The width follows from the height: 608 * 4 / 3 = 810.67, cut to 810.
TEST(PlatformStartUp, ClientAreaFitsTheWorkArea) {
  REQUIRE_PLATFORM();
  SDL_Rect work{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(plat_window()), &work), 0);
  // The expected numbers hold for this screen size alone.
  if (work.w != 1280 || work.h != 720) GTEST_SKIP() << "expects a 1280 x 720 screen";
  // 1280 x 720 does not fit 720 x 9 / 10 - 40 = 608 rows: 608 high and 4:3 wide.
  EXPECT_EQ(g_plat.win.client_w, 810);
  EXPECT_EQ(g_plat.win.client_h, 608);
}

TEST(PlatformStartUp, SwapModeFallsBackStepByStep) {
  REQUIRE_PLATFORM();
  const int mode = SetSwapMode(g_plat.gl, 2);
  const std::string log = slurp(the_platform().dir / "corvane.log");
  // The log is shared by the whole run, so the last match is taken.
  const size_t adaptive = log.rfind("Swap mode: adaptive vsync");
  if (mode == 2) {
    EXPECT_NE(adaptive, std::string::npos);
  } else if (log.find("GLX_EXT_swap_control not supported; swaps stay free-running") != std::string::npos) {
    EXPECT_EQ(mode, 0);  // a driver without swap control (Xvfb): nothing more is tried
    EXPECT_EQ(log.find("Adaptive vsync unavailable"), std::string::npos);
  } else {
    // Every refusal is logged in order and the mode in force is returned.
    const size_t a = log.rfind("Adaptive vsync unavailable; falling back to vsync");
    ASSERT_NE(a, std::string::npos);
    if (mode == 1) {
      // Searching from a accepts only a line logged after the latest refusal.
      EXPECT_NE(log.find("Swap mode: vsync", a), std::string::npos);
    } else {
      EXPECT_NE(log.find("vsync could not be set; swaps stay free-running", a), std::string::npos);
      EXPECT_NE(log.find("Swap mode: free-running (no vsync)", a), std::string::npos);
    }
  }
  // Mode 0 is granted as asked, and swaps are left free-running for the tests that follow.
  EXPECT_EQ(SetSwapMode(g_plat.gl, 0), 0);
}

}  // namespace

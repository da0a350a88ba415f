// One platform started hidden for the whole test program (window never shown, GL context and
// renderer present), with helpers for pictures, PNG files and injected SDL events.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/paths.h"
#include "platform/plat_loop.h"
#include "platform/plat_state.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "shell/settings.h"
#include "support/rewrite_counter.h"

inline std::filesystem::path test_dir(const std::string& name) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") / "platform" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The platform of the test program: started once, shut down at exit.
struct platform_run {
  bool started = false;
  std::string why;            // why it could not start
  std::filesystem::path dir;  // <exe dir> of the run
  std::string first_ini;      // the INI file as plat_init left it
};

platform_run& the_platform();

#define REQUIRE_PLATFORM()                                           \
  do {                                                               \
    if (!the_platform().started) GTEST_SKIP() << the_platform().why; \
  } while (0)

struct rgb_image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

bool read_png(const std::filesystem::path& path, rgb_image& out);

// A picture of strokes in machine coordinates (centre 125, 140; y down).
struct stroke {
  float x0, y0, x1, y1;
  uint32_t colour;
  int intensity;
};
void hand_over(std::initializer_list<stroke> strokes);

// Injects an SDL keyboard event and pumps it through the platform.
void key_event(SDL_Scancode sc, bool down);
void pump();

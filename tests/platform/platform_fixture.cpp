// The test program's platform run.
#include "platform_fixture.h"

#include <cstdio>
#include <string>

#include <unistd.h>

#include "platform/raw_input.h"

namespace {

// Starts the platform once per process, before the first test, and keeps the outcome in g_run,
// which the_platform() hands to the tests. If the start fails, started stays false and why holds
// the reason that REQUIRE_PLATFORM prints when it skips. The picture and key helpers go through
// the platform's own calls, so they need a started platform.
platform_run g_run;

struct platform_environment : ::testing::Environment {
  void SetUp() override {
    // One folder per process: CTest runs the cases of this program in parallel processes.
    g_run.dir = test_dir("run-" + std::to_string(getpid()));
    // Must come before plat_init, so that the log and the INI file land in this run's folder.
    set_exe_dir((g_run.dir.string() + "/").c_str());
    g_options = run_options{};
    g_options.hidden = true;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      g_run.why = std::string("no video device: ") + SDL_GetError();
      return;
    }
    if (plat_init() != 0) {
      g_run.why = "plat_init failed; see " + (g_run.dir / "corvane.log").string();
      return;
    }
    g_run.started = true;
    // Read at once, before a test can save settings over it.
    g_run.first_ini = slurp(g_run.dir / "corvane.ini");
  }
  void TearDown() override {
    if (g_run.started) plat_shutdown();
    SDL_Quit();
    std::error_code ignored;
    std::filesystem::remove_all(g_run.dir, ignored);
  }
};

// The initialiser registers the environment before main runs; GoogleTest owns the object and
// deletes it.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new platform_environment);

}  // namespace

platform_run& the_platform() { return g_run; }

bool read_png(const std::filesystem::path& path, rgb_image& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this branch frees both structures and closes
  // the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  const bool rgb8 = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8;
  out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
  // Rows are read only for 8-bit RGB, which matches 3 bytes a pixel; other formats leave zeros and
  // return false.
  if (rgb8) {
    for (int y = 0; y < out.height; ++y) png_read_row(png, &out.rgb[static_cast<size_t>(y) * out.width * 3], nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return rgb8;
}

void hand_over(std::initializer_list<stroke> strokes) {
  plat_begin_picture();
  for (const stroke& s : strokes) plat_draw_line(s.x0, s.y0, s.x1, s.y1, s.colour, s.intensity);
  plat_end_picture();
}

void pump() { plat_pump_messages(); }

void key_event(SDL_Scancode sc, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(plat_window());
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  // The event is pumped straight away, so the platform has handled the key when this returns.
  SDL_PushEvent(&e);
  pump();
}

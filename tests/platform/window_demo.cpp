// A stand-in game for the window test: the shell's real entry, run loop and SDL platform with
// a machine that hands over a red stroke across the middle of the screen on every pass. Once the
// start-up options page has been dismissed (an injected F1 press) and pictures have reached the
// screen, it prints "PRESENTED" so the test can look at the screen.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "base/paths.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "shell/shell_main.h"

namespace {

struct demo_state {
  double start_ms = 0;
  double pushed_ms = 0;  // audio pushed up to this time
  int f1_down_passes = 0;
  bool dismissed = false;
  bool announced = false;
  machine_stats stats;
};
demo_state g_demo;

void press(SDL_Scancode sc, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  SDL_PushEvent(&e);
}

const char* name() { return "window demo"; }
int start(const machine_config&) {
  g_demo.start_ms = g_demo.pushed_ms = plat_clock_ms();
  plat_audio_open(44100);  // refused in turbo runs: then silent
  return 0;
}
const char* error() { return "window demo failed"; }
void stats(machine_stats& out) { out = g_demo.stats; }

void run(double now_ms) {
  control_state cs{};
  plat_poll_input(cs);
  plat_begin_picture();
  plat_draw_line(-10, 140, 260, 140, 0xFF0000FFu, 255);
  plat_end_picture();
  ++g_demo.stats.passes;
  ++g_demo.stats.pictures;
  // 44.1 samples per millisecond of wall time, in whole 10 ms blocks.
  int16_t silence[441] = {};
  while (now_ms - g_demo.pushed_ms >= 10) {
    plat_audio_push(silence, 441);
    g_demo.pushed_ms += 10;
  }
  // F1 held for a few passes, as a finger would: the options page closes, the picture shows.
  if (!g_demo.dismissed && now_ms - g_demo.start_ms > 300) {
    if (g_demo.f1_down_passes == 0) press(SDL_SCANCODE_F1, true);
    if (++g_demo.f1_down_passes == 20) {
      press(SDL_SCANCODE_F1, false);
      g_demo.dismissed = true;
    }
  }
  if (g_demo.dismissed && !g_demo.announced && now_ms - g_demo.start_ms > 800 && plat_display_counts().presented > 2) {
    std::printf("PRESENTED\n");
    std::fflush(stdout);
    g_demo.announced = true;
  }
}

void stop() { plat_audio_close(); }

const machine_api demo_machine{name, start, error, stats, run, stop, nullptr, nullptr, nullptr, nullptr, nullptr};
const machine_api* choose(bool) { return &demo_machine; }

}  // namespace

int main(int argc, char** argv) {
  if (const char* dir = std::getenv("CORVANE_DEMO_DIR")) set_exe_dir(dir);
  return shell_main(argc, argv, shell_hooks{choose, nullptr});
}

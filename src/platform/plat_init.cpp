// plat_init and plat_shutdown: every resource in a fixed order, released in reverse; and the
// audio stream hooks of the platform interface.
#include "platform/plat_init.h"

#include "render/gl_api.h"

#include <algorithm>
#include <cstdio>

#include "base/log.h"
#include "platform/display_check.h"
#include "platform/key_map.h"
#include "platform/mixer.h"
#include "platform/plat_state.h"
#include "platform/program_window.h"
#include "render/vector_draw.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "shell/settings.h"

// Brings the platform up for a game run and takes it down again, with g_plat as the state both
// share. Start-up follows dependencies: settings paths and log, picture ring, window, GL context,
// then the beam renderer that draws in that context. A fatal step makes plat_init return 1 at
// once. Turbo and hidden runs take the same path but stop before the window is shown. The stream
// functions at the end hand sound to the mixer.
platform_state g_plat;

namespace {

int fail_with(const char* text) {
  msg_box(g_options.title, text);
  return 1;
}

// A window run on a driver that shows nothing ends at once, on the console too: no message box
// can be seen without a display.
int fail_without_display(platform_state& p) {
  LOG_ERROR_CONSOLE_F("%s", no_display_text().c_str());
  LOG_INFO_F("video driver: %s", window_system_name());
  window_system_stop(p.win);
  return 1;
}

}  // namespace

int plat_init() {
  platform_settings& s = g_settings;
  platform_state& p = g_plat;
  settings_paths(s);
  log_open(s.log_path);
  log_set_min_level(LOG_INFO);
  log_set_title(g_options.title);
  log_set_message_box(g_options.turbo || g_options.hidden ? nullptr : plat_message_box);
  LOG_INFO_F("starting%s%s", g_options.turbo ? " (turbo: no pacing, no audio, hidden)" : "",
             g_options.hidden ? " (hidden)" : "");
  if (!ring_init(p.screen.ring)) return 1;

  // The DPI awareness, the window class and the window.
  switch (program_window_open("Corvane", !g_options.turbo && !g_options.hidden)) {
    case window_start::ok: break;
    case window_start::no_window_system: return fail_with("Failed to register the window class.");
    case window_start::no_display: return fail_without_display(p);
    case window_start::no_window: return fail_with("Failed to create the main window.");
  }
  size_main_window(p.win);

  // Widescreen settles the logical width, 1280 or 960 against a fixed height of 720, so it must be
  // known before the first SetGLViewport.
  read_display_input_settings(s);
  p.screen.ring.widescreen = s.widescreen;
  p.screen.logical_width = s.widescreen ? 1280 : 960;

  program_window_input();
  log_key_map_on_first_start(s, g_options.sequel, !g_options.turbo && !g_options.hidden);

  read_sound_settings(s);
  // Volume 0 starts no mixer, and a mixer that fails to start costs only the sound.
  if (!g_options.turbo && s.volume > 0) {
    if (mixer_init() != 0) LOG_ERROR_F("mixer_init failed; continuing without audio");
  }
  mixer_set_latency_blocks(s.latency_blocks);

  const int swap = program_window_gl(g_options.turbo ? 0 : s.vsync);
  if (swap < 0) return fail_with("Failed to create an OpenGL context.");
  // The mode obtained replaces the one asked for, so a later VSYNC toggle starts from what is in
  // force.
  s.vsync = swap;
  SetGLViewport(p.gl, p.win.client_w, p.win.client_h, p.screen.logical_width, 720);

  read_line_settings(s);
  read_beam_settings(s);
  read_look_settings(s);
  const beam_settings beam{s.linewidth, s.line_smoothing, s.gain, s.corner_strength, s.fire_point_size};
  if (!beam_init(beam))
    return fail_with("Beam renderer failed to build (needs OpenGL 3.3) - see the .log next to the exe.");
  beam_set_additive(true);
  update_line_metrics();
  rebuild_projection();
  program_window_fine_timer();

  // Unseen runs stop here, with no focus grab, mouse clip or options page.
  if (g_options.turbo || g_options.hidden) return 0;

  char title[512];
  // The help line names the bindings in force, so it stays true after the player remaps.
  std::snprintf(title, sizeof title, "%s - %s", g_options.title, help_line_text(s, g_options.sequel).c_str());
  set_window_title(p.win, title);
  show_main_window(p.win);
  force_foreground(p.win);
  // switch_fullscreen toggles, so without the second test a window already full screen would drop
  // back.
  if (s.fullscreen && !p.win.fullscreen) switch_fullscreen();
  p.win.active = window_has_focus(p.win);
  update_mouse_clip();
  options_open(p.overlay);
  return 0;
}

// crt_shutdown and beam_shutdown run while the GL context still exists, and the context goes
// before its window. Clearing fine_timer keeps a second call from ending the timer twice.
void plat_shutdown() {
  platform_state& p = g_plat;
  release_mouse_clip(p.win);
  if (p.fine_timer) fine_timer_end();
  p.fine_timer = false;
  crt_shutdown();
  beam_shutdown();
  joystick_shutdown(p.joy);
  mixer_end();
  DestroyGLContext(p.gl);
  LOG_INFO_F("closing");
  log_close();
  destroy_main_window(p.win);
  window_system_stop(p.win);
  ring_free(p.screen.ring);
}

void plat_stream_status(char* out, size_t size) { mixer_stats_line(out, size); }

int plat_stream_open(int rate) {
  if (stream_open(rate, 1) != 0) return -1;
  // Maps 0..100 to 0..255, rounded: 50 gives (2550 + 10) / 20 = 128, 100 gives 255. Hidden runs
  // open the stream at volume 0.
  stream_set_volume(g_options.hidden ? 0 : (std::clamp(g_settings.volume, 0, 100) * 51 + 10) / 20);
  return 0;
}

void plat_stream_push(const int16_t* samples, int n) { stream_push(samples, n); }
void plat_stream_close() { stream_close(); }

// The platform without a display: the picture ring, shots rendered in software, settings and
// files as in a windowed run, input from a fixed control state, and no audio device (pushed
// samples are counted and dropped, as a device without a sound card would).
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "platform/headless/headless.h"
#include "shell/options.h"
#include "shell/settings.h"
#include "shell/shot_files.h"
#include "shell/shot_shape.h"
#include "shell/soft_raster.h"

namespace {

// The display-less platform of the process (one per process, like the window platform's record).
headless_state g_headless;

}  // namespace

// Returned by reference: what a test writes here is what the plat_ functions use at their next
// call.
headless_state& headless() { return g_headless; }

int plat_init() {
  // Comes before log_open, which takes its path from g_settings.
  settings_paths(g_settings);
  log_open(g_settings.log_path);
  log_set_min_level(LOG_INFO);
  log_set_title(g_options.title);
  // Turbo and hidden runs pass null instead of the message box function, so the log has no box to
  // call in them.
  log_set_message_box(g_options.turbo || g_options.hidden ? nullptr : plat_message_box);
  plat_log(LOG_INFO, __FILE__, __LINE__, "plat_init", "starting%s%s",
           g_options.turbo ? " (turbo: no pacing, no audio, hidden)" : "", g_options.hidden ? " (hidden)" : "");
  // A requested failure is tested first, so the ring is not set up in that case.
  if (g_headless.fail_init || !ring_init(g_headless.ring)) {
    plat_log(LOG_ERROR, __FILE__, __LINE__, "plat_init", "start-up failed: %s",
             g_headless.fail_init ? "failure requested" : "no memory for the picture ring");
    return 1;
  }
  read_display_input_settings(g_settings);
  // The ring gets its own copy once the display settings are read; plat_save_shot takes the
  // picture's shape from the ring.
  g_headless.ring.widescreen = g_settings.widescreen;
  read_sound_settings(g_settings);
  read_line_settings(g_settings);
  return 0;
}

void plat_shutdown() {
  // Logged first, while the log is still open.
  plat_log(LOG_INFO, __FILE__, __LINE__, "plat_shutdown", "closing");
  log_close();
  ring_free(g_headless.ring);
}

bool plat_pump_messages() {
  ++g_headless.pumps;
  // Runs after the count and before the quit test, so a callback sees the number of this pump and
  // can end the run at once by setting quit_after_pumps. With quit_after_pumps = 3 the first two
  // pumps return false, and the third and later ones true.
  if (g_headless.on_pump) g_headless.on_pump();
  return g_headless.quit_after_pumps >= 0 && g_headless.pumps >= g_headless.quit_after_pumps;
}

void plat_overlay_keys() {}
void plat_redraw_if_needed() {}
void plat_set_title(const char* text) { g_headless.title = text; }

void plat_message_box(const char* caption, const char* text) {
  g_headless.message_boxes.push_back(std::string(caption) + ": " + text);
}

int plat_save_shot(const char* path) {
  // A vector dump is written from the ring itself, so neither the shot size nor the limit applies
  // to it.
  if (is_vec_name(path)) return write_vec_dump(path, g_headless.ring);
  const shot_size size = shot_dimensions(g_options, g_headless.ring.widescreen);
  int w = size.width, h = size.height;
  // One side over the limit replaces both: 9000x400 becomes 960x720.
  if (w > headless_shot_limit || h > headless_shot_limit) {
    plat_log(LOG_WARN, __FILE__, __LINE__, "plat_save_shot",
             "shot: %dx%d is beyond the software renderer's limit of %dx%d; taking %dx%d", w, h, headless_shot_limit,
             headless_shot_limit, 960, 720);
    w = 960;
    h = 720;
  }
  const float aspect = g_headless.ring.widescreen ? 16.0f / 9.0f : 4.0f / 3.0f;
  const auto rgb =
      soft_render(ring_last_picture(g_headless.ring), w, h, aspect, g_settings.brightness, g_settings.linewidth);
  return write_png_rgb(path, rgb.data(), w, h);
}

void plat_stream_status(char* out, size_t size) {
  // The zeros for starved and flushed are fixed text; only the dropped samples are counted.
  std::snprintf(out, size, "audio: no device, %lu samples dropped, 0 starved, 0 flushed", g_headless.stream_samples);
}

display_counts plat_display_counts() {
  const picture_ring& r = g_headless.ring;
  // Without a window every closed picture counts as presented.
  return {r.picture_count, r.picture_count, r.vector_count, r.clipped_count, r.last_picture_vectors};
}

bool plat_self_test_on() { return g_headless.self_test || g_options.test; }
bool plat_sound_test_on() { return g_headless.sound_test; }
bool plat_paused() { return g_headless.paused; }
bool plat_rewind_held() { return g_headless.rewind_held; }
bool plat_can_rewind() { return g_headless.rewind_keys; }
state_request plat_take_state_request() {
  // Copied before the reset, so a request is handed out once and the next call gets an empty one.
  const state_request r = g_headless.state;
  g_headless.state = state_request{};
  return r;
}

void plat_begin_picture() { ring_begin_picture(g_headless.ring); }
void plat_draw_line(float x0, float y0, float x1, float y1, uint32_t colour, int intensity) {
  ring_draw_line(g_headless.ring, x0, y0, x1, y1, colour, intensity);
}
void plat_end_picture() { ring_end_picture(g_headless.ring, plat_clock_ms()); }

void plat_poll_input(control_state& out) {
  // The callback edits the stored controls, not a copy, so what it sets stays in force at later
  // polls until it is changed again.
  if (g_headless.on_poll) g_headless.on_poll(g_headless.controls);
  out = g_headless.controls;
  // Set only in the caller's copy; the stored controls keep their own test value.
  if (g_options.test) out.test = 1;
}

int plat_stream_open(int) {
  g_headless.stream_open = true;
  return 0;
}
// The samples are not read. Opening or closing a stream does not reset the count, so it runs on
// across streams.
void plat_stream_push(const int16_t*, int n) { g_headless.stream_samples += static_cast<unsigned long>(n); }
void plat_stream_close() { g_headless.stream_open = false; }

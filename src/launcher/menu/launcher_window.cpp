// The launcher's window events.
#include "launcher/menu/launcher_window.h"

#include <algorithm>

#include "launcher/theme/theme_music.h"
#include "platform/program_window.h"
#include "render/vector_draw.h"

namespace {

constexpr double space_width = 1066.6666;  // launcher units across the picture

// The launcher whose pump is running: the window system's sink takes plain functions.
launcher_state* g_pumping = nullptr;

void toggle_and_resize(launcher_state& L) {
  if (program_window_toggle_fullscreen()) launcher_resized(L, program_window_width(), program_window_height());
}

void sink_window(window_event e) {
  if (g_pumping) launcher_window_event(*g_pumping, e);
}

void sink_key(const key_press& k) {
  if (g_pumping) launcher_key(*g_pumping, k);
}

}  // namespace

launcher_metrics launcher_line_metrics(int width, int height) {
  launcher_metrics m{};
  m.letterboxed_width = 720.0 * width > 1280.0 * height ? 1280.0 * height / 720.0 : width;
  m.units_per_pixel = space_width / std::max(1.0, m.letterboxed_width);
  // The launcher's lines are two pixels wide: one pixel of core plus the smoothing ramp.
  m.line_width = (2 - 1) * space_width / 1280 + m.units_per_pixel;
  return m;
}

void launcher_resized(launcher_state&, int width, int height) {
  if (width <= 0 || height <= 0) return;
  program_window_viewport(width, height, 1280, 720);
  const launcher_metrics m = launcher_line_metrics(width, height);
  beam_set_smoothing(static_cast<float>(m.units_per_pixel));
  beam_set_line_width(static_cast<float>(m.line_width));
}

void launcher_window_event(launcher_state& L, window_event e) {
  switch (e) {
    case window_event::resized:
      // Nothing to size while minimised: the client area is empty then.
      if (program_window_read_size()) launcher_resized(L, program_window_width(), program_window_height());
      break;
    case window_event::focus_lost:
      RawInput_ReleaseKeys(program_window_keys());
      if (L.waiting) L.left_front = true;
      break;
    case window_event::focus_gained: program_window_hide_cursor(); break;
    case window_event::close: L.quit = true; break;
    case window_event::devices_changed: joystick_request_rescan(program_window_joysticks()); break;
    default: break;
  }
}

void launcher_key(launcher_state& L, const key_press& k) {
  if (k.code == vk::enter && k.alt) {
    toggle_and_resize(L);
    program_window_keys().key_state[vk::enter] = 0;  // this Enter does not select
  }
}

void launcher_pump(launcher_state& L) {
  launcher_state* const outer = g_pumping;
  g_pumping = &L;
  const window_event_sink sink{sink_window, sink_key};
  if (program_window_pump(sink)) L.quit = true;
  g_pumping = outer;
  // Minimising makes no event of its own on every system; while the browser has the screen the
  // window state is looked at directly.
  if (L.waiting && program_window_minimised()) L.left_front = true;
}

void launcher_show(launcher_state& L) {
  if (!program_window_up()) return;
  program_window_show();
  if (L.settings.fullscreen) launcher_set_fullscreen(L, true);
  program_window_hide_cursor();
  if (L.settings.music) music_start(L.theme_path.c_str());
}

void launcher_set_fullscreen(launcher_state& L, bool on) {
  if (plat_is_fullscreen() != on) toggle_and_resize(L);
}

bool launcher_minimised() { return program_window_minimised(); }

bool launcher_in_front() { return !program_window_minimised() && program_window_has_focus(); }

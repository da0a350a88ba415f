// The launcher's window events.
#include "selector/launcher_window.h"

#include <algorithm>

#include "platform/plat_state.h"
#include "render/vector_draw.h"
#include "selector/theme_music.h"

namespace {

// Turns SDL events into launcher state and keeps the GL viewport and beam line widths in step with
// the window. The pump hands each queued event to launcher_event, which routes window events to
// on_window_event and leaves the rest to the key reader. Size changes, from the system or from a
// fullscreen toggle, end in launcher_resized, which works from the shared g_plat.
constexpr double space_width = 1066.6666;  // launcher units across the picture

// Reads the client size back right after the toggle, so the viewport and line widths change with
// the mode.
void toggle_and_resize(launcher_state& L) {
  toggle_fullscreen(g_plat.win, true);
  if (read_client_size(g_plat.win)) launcher_resized(L, g_plat.win.client_w, g_plat.win.client_h);
}

void on_window_event(launcher_state& L, const SDL_Event& e) {
  switch (handle_window_event(g_plat.win, e)) {
    case window_event::resized: {
      int w = 0, h = 0;
      SDL_GL_GetDrawableSize(g_plat.win.window, &w, &h);
      // The drawable size comes first because it counts pixels, which can outnumber window units
      // on a high-density display; the event's own size is the fallback.
      if (w <= 0 || h <= 0) {
        w = e.window.data1;
        h = e.window.data2;
      }
      if (w > 0 && h > 0) launcher_resized(L, w, h);
      break;
    }
    case window_event::focus_lost:
      // The key-up of a key still held goes to another window once focus is lost, so the key would
      // otherwise stay down here.
      RawInput_ReleaseKeys(g_plat.raw);
      if (L.waiting) L.left_front = true;
      break;
    case window_event::close: L.quit = true; break;
    default:
      // The cursor is hidden while it is over the window.
      if (e.window.event == SDL_WINDOWEVENT_ENTER) SDL_ShowCursor(SDL_DISABLE);
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && L.waiting) L.left_front = true;
      break;
  }
}

}  // namespace

launcher_metrics launcher_line_metrics(int width, int height) {
  launcher_metrics m{};
  // Fits a 16:9 picture into the window: 2560x1080 is too wide and gives 1280 * 1080 / 720 = 1920,
  // which makes a pixel about 0.556 units and the line width about 1.389.
  m.letterboxed_width = 720.0 * width > 1280.0 * height ? 1280.0 * height / 720.0 : width;
  m.units_per_pixel = space_width / std::max(1.0, m.letterboxed_width);
  // The launcher's lines are two pixels wide: one pixel of core plus the smoothing ramp.
  m.line_width = (2 - 1) * space_width / 1280 + m.units_per_pixel;
  return m;
}

void launcher_resized(launcher_state&, int width, int height) {
  if (width <= 0 || height <= 0) return;
  g_plat.win.client_w = width;
  g_plat.win.client_h = height;
  SetGLViewport(g_plat.gl, width, height, 1280, 720);
  const launcher_metrics m = launcher_line_metrics(width, height);
  beam_set_smoothing(static_cast<float>(m.units_per_pixel));
  beam_set_line_width(static_cast<float>(m.line_width));
}

void launcher_event(launcher_state& L, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: L.quit = true; break;
    case SDL_WINDOWEVENT: on_window_event(L, e); break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED: joystick_request_rescan(g_plat.joy); break;
    default:
      if (const key_press k = RawInput_HandleEvent(g_plat.raw, e); k.code == vk::enter && k.alt) {
        toggle_and_resize(L);
        g_plat.raw.key_state[vk::enter] = 0;  // this Enter does not select
      }
      break;
  }
}

void launcher_pump(launcher_state& L) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) launcher_event(L, e);
}

void launcher_show(launcher_state& L) {
  SDL_Window* w = g_plat.win.window;
  if (!w) return;
  SDL_ShowWindow(w);
  force_foreground(g_plat.win);
  if (L.settings.fullscreen) launcher_set_fullscreen(L, true);
  SDL_ShowCursor(SDL_DISABLE);
  if (L.settings.music) music_start(L.theme_path.c_str());
}

void launcher_set_fullscreen(launcher_state& L, bool on) {
  // Toggling is the only operation, so it runs just when the mode differs; asking for the current
  // mode changes nothing.
  if (plat_is_fullscreen() != on) toggle_and_resize(L);
}

bool launcher_minimised() {
  // Without a window the launcher counts as minimised, and launcher_in_front as not in front.
  return !g_plat.win.window || (SDL_GetWindowFlags(g_plat.win.window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool launcher_in_front() {
  if (!g_plat.win.window) return false;
  const Uint32 flags = SDL_GetWindowFlags(g_plat.win.window);
  return !(flags & SDL_WINDOW_MINIMIZED) && (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// The game window, presentation with phosphor persistence, and the run loop's window services.
#include "platform/plat_win.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/joystick.h"
#include "platform/options_overlay.h"
#include "platform/raw_input.h"
#include "platform/sys_gl.h"
#include "render/vector_draw.h"
#include "shell/log.h"
#include "shell/options.h"
#include "shell/settings.h"

plat_window_state g_win;

SDL_Window* plat_window() { return g_win.window; }
void plat_set_window(SDL_Window* window) { g_win.window = window; }
bool plat_is_fullscreen() { return g_win.fullscreen; }

float logical_aspect() { return g_settings.widescreen ? 16.0f / 9.0f : 4.0f / 3.0f; }

bool create_main_window() {
  gl_surface_attributes();
  g_win.window = SDL_CreateWindow("Corvane", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE |
                                      SDL_WINDOW_ALLOW_HIGHDPI);
  if (!g_win.window) return false;
  SDL_GL_GetDrawableSize(g_win.window, &g_win.client_w, &g_win.client_h);
  return true;
}

void size_main_window() {
  if (!g_win.window) return;
  // The display's scale factor stands for the window's DPI (96 at scale 1).
  int ww0 = 0, wh0 = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(g_win.window, &ww0, &wh0);
  SDL_GL_GetDrawableSize(g_win.window, &dw, &dh);
  const int dpi = ww0 > 0 && dw > 0 ? static_cast<int>(std::lround(96.0 * dw / ww0)) : 96;
  auto muldiv = [](int a, int b, int c) { return static_cast<int>(std::lround(static_cast<double>(a) * b / c)); };
  int w = muldiv(1280, dpi, 96);
  int h = muldiv(720, dpi, 96);
  SDL_Rect work{};
  const int display = SDL_GetWindowDisplayIndex(g_win.window);
  if (display >= 0 && SDL_GetDisplayUsableBounds(display, &work) == 0) {
    const int hh = work.h * 9 / 10 - 40;
    const int ww = work.w * 9 / 10;
    if (hh > 200 && h > hh) {
      h = hh;
      w = hh * 4 / 3;
    }
    if (ww > 200 && w > ww) {
      w = ww;
      h = ww * 3 / 4;
    }
  }
  // SDL sizes in window coordinates; the drawable is dpi/96 times larger.
  SDL_SetWindowSize(g_win.window, muldiv(w, 96, dpi), muldiv(h, 96, dpi));
  SDL_GL_GetDrawableSize(g_win.window, &g_win.client_w, &g_win.client_h);
}

void force_foreground() {
  if (!g_win.window) return;
  SDL_RaiseWindow(g_win.window);
  SDL_SetWindowInputFocus(g_win.window);
}

void toggle_fullscreen() {
  if (!g_win.window) return;
  if (!g_win.fullscreen) {
    SDL_GetWindowPosition(g_win.window, &g_win.saved_x, &g_win.saved_y);
    SDL_GetWindowSize(g_win.window, &g_win.saved_w, &g_win.saved_h);
    SDL_Rect r{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(g_win.window));
    SDL_GetDisplayBounds(display, &r);
    SDL_SetWindowBordered(g_win.window, SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(g_win.window, SDL_TRUE);
    SDL_SetWindowPosition(g_win.window, r.x, r.y);
    SDL_SetWindowSize(g_win.window, r.w, r.h + 1);  // one pixel taller: not taken for exclusive full screen
    g_win.fullscreen = true;
  } else {
    SDL_SetWindowBordered(g_win.window, SDL_TRUE);
    SDL_SetWindowAlwaysOnTop(g_win.window, SDL_FALSE);
    SDL_SetWindowSize(g_win.window, g_win.saved_w, g_win.saved_h);
    SDL_SetWindowPosition(g_win.window, g_win.saved_x, g_win.saved_y);
    g_win.fullscreen = false;
  }
  if (!g_options.hidden && !g_options.turbo) SDL_ShowWindow(g_win.window);
  window_resized();
  force_foreground();
}

void update_mouse_clip() {
  if (!g_win.window) return;
  const bool clip = g_settings.mouse_capture && g_win.active && !g_options.turbo && !g_options.hidden;
  SDL_SetWindowGrab(g_win.window, clip ? SDL_TRUE : SDL_FALSE);
  // Relative mode hides the cursor and gives unaccelerated motion; it does not exist everywhere.
  if (SDL_SetRelativeMouseMode(clip ? SDL_TRUE : SDL_FALSE) != 0 || !clip) {
    const bool hide = g_win.active && (g_win.fullscreen || clip);
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
  }
}

void rebuild_projection() {
  const float aspect = logical_aspect();
  beam_ortho(g_win.projection, -300.0f * aspect, 300.0f * aspect, -300.0f, 300.0f, -1.0f, 1.0f);
}

void update_line_metrics(double viewport_width) {
  const double lw = g_win.logical_width;
  double v = viewport_width;
  if (v <= 0) {
    const double cw = g_win.client_w, ch = g_win.client_h;
    v = 720.0 * cw > lw * ch ? lw * ch / 720.0 : cw;
  }
  const double w2 = 2.0 * 300.0 * static_cast<double>(logical_aspect());
  const double ls = g_settings.line_smoothing;
  const double smoothing = ls * w2 / std::max(1.0, v);
  const double width = std::max(0.0, static_cast<double>(g_settings.linewidth) - ls) * w2 / lw + smoothing;
  beam_set_smoothing(static_cast<float>(smoothing));
  beam_set_line_width(static_cast<float>(width));
}

void set_widescreen(bool on) {
  g_settings.widescreen = on;
  g_win.ring.widescreen = on;
  g_win.logical_width = on ? 1280 : 960;
  SetGLViewport(g_win.client_w, g_win.client_h, g_win.logical_width, 720);
  update_line_metrics();
  rebuild_projection();
}

void window_resized() {
  if (!g_win.window || (SDL_GetWindowFlags(g_win.window) & SDL_WINDOW_MINIMIZED)) return;
  SDL_GL_GetDrawableSize(g_win.window, &g_win.client_w, &g_win.client_h);
  SetGLViewport(g_win.client_w, g_win.client_h, g_win.logical_width, 720);
  update_line_metrics();
  g_win.dirty = true;
  update_mouse_clip();
}

void draw_persistence(double now) {
  beam_reset();
  const picture_ring& ring = g_win.ring;
  const double phosphor = g_settings.phosphor_ms;
  const double brightness = g_settings.brightness;
  for (int i = 0; i < ring_slots; ++i) {
    const int s = (ring.last_closed + 1 + i) % ring_slots;
    const picture_slot& slot = ring.slots[s];
    if (!slot.valid || s == ring.writing) continue;
    double f = 1.0;
    if (s != ring.last_closed) {
      if (phosphor <= 0) continue;
      f = std::exp(-(now - slot.close_time) / phosphor);
      if (f < 0.02) continue;
    }
    for (int k = 0; k < slot.count; ++k) {
      const picture_line& line = slot.lines[k];
      const double l = std::min(1.0, line.intensity / 255.0 * f * brightness);
      uint32_t c[3];
      for (int ch = 0; ch < 3; ++ch)
        c[ch] = static_cast<uint32_t>(std::floor(((line.colour >> (8 * ch)) & 0xFFu) * l + 0.5));
      if (c[0] == 0 && c[1] == 0 && c[2] == 0) continue;
      beam_add_line_default(line.x0, line.y0, line.x1, line.y1, 255, 0xFF000000u | c[2] << 16 | c[1] << 8 | c[0]);
    }
  }
}

void plat_present() {
  if (gl_context_exists()) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (g_overlay.open) {
      beam_reset();
      options_draw();
    } else {
      draw_persistence(plat_clock_ms());
      if (g_win.ring.picture_count != g_win.presented_picture) {
        g_win.presented_picture = g_win.ring.picture_count;
        ++g_win.presented;
      }
    }
    beam_flush(g_win.projection);
    SwapGLBuffers();
  }
  g_win.dirty = false;
}

bool handle_window_event(const SDL_Event& e) {
  if (e.type != SDL_WINDOWEVENT || !g_win.window || e.window.windowID != SDL_GetWindowID(g_win.window))
    return false;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_MOVED:
      update_mouse_clip();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      window_resized();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      g_win.active = true;
      update_mouse_clip();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      g_win.active = false;
      RawInput_ReleaseKeys();
      update_mouse_clip();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      g_win.dirty = true;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      return true;
    default:
      break;
  }
  return false;
}

// ---- run-loop services ----------------------------------------------------------------------


bool plat_pump_messages() {
  bool quit = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        quit = true;
        break;
      case SDL_WINDOWEVENT:
        if (handle_window_event(e)) quit = true;
        break;
      case SDL_JOYDEVICEADDED:
      case SDL_JOYDEVICEREMOVED:
        joystick_request_rescan();
        break;
      default:
        RawInput_HandleEvent(e);
        break;
    }
  }
  if (quit) g_options.quit = true;
  return quit;
}

void plat_overlay_keys() { options_handle_keys(); }

void plat_redraw_if_needed() {
  if (g_options.turbo || g_options.hidden || !g_win.window) return;
  if (g_win.dirty || g_settings.present_monitor || g_overlay.open) plat_present();
}

void plat_set_title(const char* text) {
  if (g_win.window) SDL_SetWindowTitle(g_win.window, text);
}

void plat_message_box(const char* caption, const char* text) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, nullptr) != 0)
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

display_counts plat_display_counts() {
  const picture_ring& r = g_win.ring;
  return {g_win.presented, r.picture_count, r.vector_count, r.clipped_count, r.last_picture_vectors};
}

bool plat_self_test_on() { return g_map.self_test || g_options.test; }
bool plat_sound_test_on() { return g_map.sound_test; }

// ---- the picture hand-over ------------------------------------------------------------------

void plat_begin_picture() { ring_begin_picture(g_win.ring); }

void plat_draw_line(float x0, float y0, float x1, float y1, uint32_t colour, int intensity) {
  ring_draw_line(g_win.ring, x0, y0, x1, y1, colour, intensity);
}

void plat_end_picture() {
  if (!ring_end_picture(g_win.ring, plat_clock_ms())) return;
  g_win.dirty = true;
  if (!g_options.turbo && !g_options.hidden && g_win.window) plat_present();
}


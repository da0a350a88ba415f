// The game's logical screen, presentation with phosphor persistence, and the picture hand-over.
#include "platform/plat_present.h"

#include "render/gl_api.h"

#include <algorithm>
#include <cmath>

#include "platform/plat_state.h"
#include "render/vector_draw.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "shell/settings.h"

// Turns the ring of recent vector pictures into what the window shows. Strokes enter through the
// hand-over functions at the end; closing a picture in a visible run leads to plat_present, which
// draws the game with its fading older pictures, or an open page, and swaps buffers.
// plat_redraw_if_needed covers the time between pictures. Viewport, line metrics and projection
// derive from the widescreen setting and window size, so changes to those go through
// set_widescreen and window_resized.
float logical_aspect() { return g_settings.widescreen ? 16.0f / 9.0f : 4.0f / 3.0f; }

void rebuild_projection() {
  const float aspect = logical_aspect();
  beam_ortho(g_plat.screen.projection, -300.0f * aspect, 300.0f * aspect, -300.0f, 300.0f, -1.0f, 1.0f);
}

// Works in projection units. linewidth counts logical pixels but line_smoothing counts real ones,
// so the soft edge keeps its pixel size at any resolution. A viewport_width of 0 or less means the
// picture as fitted into the window.
void update_line_metrics(double viewport_width) {
  const double lw = g_plat.screen.logical_width;
  double v = viewport_width;
  if (v <= 0) {
    const double cw = g_plat.win.client_w, ch = g_plat.win.client_h;
    // In a window wider than the picture the height decides: 1920x1080 with 960 logical gives 960
    // * 1080 / 720 = 1440.
    v = 720.0 * cw > lw * ch ? lw * ch / 720.0 : cw;
  }
  const double w2 = 2.0 * 300.0 * static_cast<double>(logical_aspect());
  const double ls = g_settings.line_smoothing;
  const double smoothing = ls * w2 / std::max(1.0, v);
  // With linewidth 2, smoothing 1, 960 logical and 1440 real pixels at 4:3: 1 * 800 / 960 + 800 /
  // 1440, about 1.39. The max keeps a line thinner than its smoothing from going negative.
  const double width = std::max(0.0, static_cast<double>(g_settings.linewidth) - ls) * w2 / lw + smoothing;
  beam_set_smoothing(static_cast<float>(smoothing));
  beam_set_line_width(static_cast<float>(width));
}

// The flag and logical_width come first because the three calls below read them.
void set_widescreen(bool on) {
  g_settings.widescreen = on;
  g_plat.screen.ring.widescreen = on;
  g_plat.screen.logical_width = on ? 1280 : 960;
  SetGLViewport(g_plat.gl, g_plat.win.client_w, g_plat.win.client_h, g_plat.screen.logical_width, 720);
  update_line_metrics();
  rebuild_projection();
}

void update_mouse_clip() {
  update_mouse_clip(g_plat.win, g_settings.mouse_capture && !g_options.turbo && !g_options.hidden);
}

void window_resized() {
  // If the size cannot be read, viewport and metrics stay as they were.
  if (!read_client_size(g_plat.win)) return;
  SetGLViewport(g_plat.gl, g_plat.win.client_w, g_plat.win.client_h, g_plat.screen.logical_width, 720);
  update_line_metrics();
  g_plat.win.dirty = true;
  update_mouse_clip();
}

void switch_fullscreen() {
  if (!g_plat.win.window) return;
  toggle_fullscreen(g_plat.win, !g_options.hidden && !g_options.turbo);
  // Called directly, so the new size counts without waiting for a resize event.
  window_resized();
  force_foreground(g_plat.win);
}

namespace {

// The ring's pictures; overdrive >= 0 widens strokes past full brightness (the CRT look).
void add_persistence(double now, float overdrive) {
  beam_reset();
  const picture_ring& ring = g_plat.screen.ring;
  const double phosphor = g_settings.phosphor_ms;
  const double brightness = g_settings.brightness;
  const float half = beam_line_width() * 0.5f;
  // Starts just after the newest slot, so the newest picture is added last; with 4 slots and
  // last_closed 1 the order is 2, 3, 0, 1.
  for (int i = 0; i < ring_slots; ++i) {
    const int s = (ring.last_closed + 1 + i) % ring_slots;
    const picture_slot& slot = ring.slots[s];
    if (!slot.valid || s == ring.writing) continue;
    double f = 1.0;
    // The newest picture never fades, so a paused game stays visible. An older one falls to 37%
    // after phosphor_ms and is dropped below 2%, at about 3.9 times that age.
    if (s != ring.last_closed) {
      if (phosphor <= 0) continue;
      f = std::exp(-(now - slot.close_time) / phosphor);
      if (f < 0.02) continue;
    }
    for (int k = 0; k < slot.count; ++k) {
      const picture_line& line = slot.lines[k];
      const double energy = line.intensity / 255.0 * f * brightness;
      // Colour is capped at full brightness, while the uncapped energy goes on to widen the
      // stroke: intensity 255 at brightness 1.5 gives l = 1 and energy 1.5.
      const double l = std::min(1.0, energy);
      uint32_t c[3];
      for (int ch = 0; ch < 3; ++ch)
        c[ch] = static_cast<uint32_t>(std::floor(((line.colour >> (8 * ch)) & 0xFFu) * l + 0.5));
      if (c[0] == 0 && c[1] == 0 && c[2] == 0) continue;
      const uint32_t colour = 0xFF000000u | c[2] << 16 | c[1] << 8 | c[0];
      if (overdrive < 0) beam_add_line_default(line.x0, line.y0, line.x1, line.y1, 255, colour);
      else
        beam_add_line(line.x0, line.y0, line.x1, line.y1, 255, colour,
                      half * crt_overdrive_width(static_cast<float>(energy), overdrive));
    }
  }
}

void add_screen(double now, bool overlay, float overdrive) {
  if (overlay) {
    beam_reset();
    if (g_plat.overlay.open) options_draw(g_plat.overlay, g_settings, g_plat.win.fullscreen);
    else slot_chooser_draw(g_plat.chooser);
  } else {
    add_persistence(now, overdrive);
  }
}

}  // namespace

void draw_persistence(double now) { add_persistence(now, -1.0f); }

// Only look 2 bends the picture.
crt_settings look_settings() {
  crt_settings c;
  c.bloom = g_settings.crt_bloom;
  c.bloom_radius = g_settings.crt_bloom_radius;
  c.overdrive = g_settings.crt_overdrive;
  c.curvature = g_settings.look == 2 ? g_settings.crt_curvature : 0.0f;
  return c;
}

void draw_screen(double now, bool overlay) {
  if (g_settings.look != 0) {
    const crt_settings c = look_settings();
    // When crt_begin declines, drawing falls through to the plain path, so a picture still
    // appears.
    if (crt_begin(c)) {
      add_screen(now, overlay, std::clamp(c.overdrive, 0.0f, 1.0f));
      beam_flush(g_plat.screen.projection);
      crt_end();
      return;
    }
  }
  add_screen(now, overlay, -1.0f);
  beam_flush(g_plat.screen.projection);
}

void plat_present() {
  screen_state& screen = g_plat.screen;
  if (gl_context_exists(g_plat.gl)) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const bool overlay = g_plat.overlay.open || g_plat.chooser.open;  // a page instead of the game
    draw_screen(plat_clock_ms(), overlay);
    // Counts each game picture once, however often it is redrawn; frames showing a page do not
    // count.
    if (!overlay && screen.ring.picture_count != screen.presented_picture) {
      screen.presented_picture = screen.ring.picture_count;
      ++screen.presented;
    }
    SwapGLBuffers(g_plat.gl);
  }
  g_plat.win.dirty = false;
}

void plat_redraw_if_needed() {
  if (g_options.turbo || g_options.hidden || !g_plat.win.window) return;
  // An open page or present_monitor redraws on every call, otherwise only a dirty window does.
  if (g_plat.win.dirty || g_settings.present_monitor || g_plat.overlay.open || g_plat.chooser.open) plat_present();
}

display_counts plat_display_counts() {
  const picture_ring& r = g_plat.screen.ring;
  return {g_plat.screen.presented, r.picture_count, r.vector_count, r.clipped_count, r.last_picture_vectors};
}

// ---- the picture hand-over ------------------------------------------------------------------

void plat_begin_picture() { ring_begin_picture(g_plat.screen.ring); }

void plat_draw_line(float x0, float y0, float x1, float y1, uint32_t colour, int intensity) {
  ring_draw_line(g_plat.screen.ring, x0, y0, x1, y1, colour, intensity);
}

void plat_end_picture() {
  if (!ring_end_picture(g_plat.screen.ring, plat_clock_ms())) return;
  // Unseen runs keep the closed picture in the ring, where save_shot finds it, without presenting.
  g_plat.win.dirty = true;
  if (!g_options.turbo && !g_options.hidden && g_plat.win.window) plat_present();
}

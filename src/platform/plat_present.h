// The game's logical screen in the window: 4:3 or 16:9 letter-boxed, the beam renderer's line
// metrics and projection, and the presentation of the picture ring with phosphor persistence.
// Works on the platform record (plat_state.h).
#pragma once

#include <cstdint>

#include "render/crt_look.h"
#include "shell/picture_ring.h"

struct screen_state {
  int logical_width = 1280;
  float projection[16] = {};
  picture_ring ring;
  uint32_t presented = 0;          // closed pictures that reached the screen
  uint32_t presented_picture = 0;  // picture_count at the last present
};

float logical_aspect();
void set_widescreen(bool on);
// Stroke width and smoothing for a letter-boxed viewport; viewport_width > 0 overrides it (shots).
void update_line_metrics(double viewport_width = 0);
void rebuild_projection();
// Reads the client size from the window and refreshes viewport, metrics, dirty and the cursor.
void window_resized();
// Window and borderless full screen, then the viewport for the new size and the foreground.
void switch_fullscreen();
// The cursor confinement as the settings and the run mode want it.
void update_mouse_clip();
// Adds the ring's pictures to the renderer, older ones faded by phosphor persistence.
void draw_persistence(double now_ms);
// The CRT look's settings from the settings record (its curvature only in the curved look).
crt_settings look_settings();
// Draws the options page (overlay) or the picture ring at now_ms in the look in force into the
// bound framebuffer's viewport, which the caller has cleared.
void draw_screen(double now_ms, bool overlay);
void plat_present();

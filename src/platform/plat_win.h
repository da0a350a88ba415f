// The game window and the presentation of the picture ring: letter-boxed logical screen,
// phosphor persistence, full screen, cursor confinement. Shared by the platform's modules.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "shell/picture_ring.h"

struct plat_window_state {
  SDL_Window* window = nullptr;
  bool video = false;  // the SDL video subsystem is up
  int client_w = 1280, client_h = 720;  // drawable size in pixels
  bool active = false;                  // the window has the keyboard focus
  bool fullscreen = false;
  int saved_x = 0, saved_y = 0, saved_w = 0, saved_h = 0;  // placement before full screen
  bool dirty = false;  // a frame must be presented
  int logical_width = 1280;
  float projection[16] = {};
  picture_ring ring;
  uint32_t presented = 0;             // closed pictures that reached the screen
  uint32_t presented_picture = 0;     // picture_count at the last present
};

extern plat_window_state g_win;

SDL_Window* plat_window();
void plat_set_window(SDL_Window* window);
bool plat_is_fullscreen();

// Creates the hidden, resizable GL window titled "Corvane" with a 1280 x 720 client area.
bool create_main_window();
// Client size from the display scale and the usable area of the window's display.
void size_main_window();
void toggle_fullscreen();
void force_foreground();
void update_mouse_clip();
void set_widescreen(bool on);
// Stroke width and smoothing for a letter-boxed viewport; viewport_width > 0 overrides it (shots).
void update_line_metrics(double viewport_width = 0);
void rebuild_projection();
float logical_aspect();
// Reads the client size from the window and refreshes viewport, metrics and dirty.
void window_resized();
// Adds the ring's pictures to the renderer, older ones faded by phosphor persistence.
void draw_persistence(double now_ms);
void plat_present();
// Handles one SDL window event; true when the window asked to close.
bool handle_window_event(const SDL_Event& e);

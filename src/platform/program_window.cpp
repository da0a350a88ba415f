// The program's window, context and input over the platform's record.
#include "platform/program_window.h"

#include "base/log.h"
#include "platform/plat_state.h"

window_start program_window_open(const char* title, bool need_display) {
  platform_state& p = g_plat;
  p.win = window_state{};
  if (!window_system_start(p.win)) return window_start::no_window_system;
  if (need_display && !window_system_shows_windows()) return window_start::no_display;
  if (!create_main_window(p.win, title)) return window_start::no_window;
  plat_set_window(p.win.window);
  return window_start::ok;
}

int program_window_gl(int swap_mode) {
  platform_state& p = g_plat;
  if (!CreateGLContext(p.gl, p.win.window)) return -1;
  return SetSwapMode(p.gl, swap_mode);
}

void program_window_input() {
  platform_state& p = g_plat;
  if (RawInput_Initialize(p.raw, p.win.window) != 0) LOG_ERROR_F("RawInput_Initialize failed");
  install_joystick(p.joy, p.win.window);
}

void program_window_fine_timer() {
  if (g_plat.fine_timer) return;
  fine_timer_begin();
  g_plat.fine_timer = true;
}

void program_window_close() {
  platform_state& p = g_plat;
  // Each piece knows whether it is up.
  if (p.fine_timer) fine_timer_end();
  p.fine_timer = false;
  joystick_shutdown(p.joy);
  DestroyGLContext(p.gl);
  destroy_main_window(p.win);
  plat_set_window(nullptr);
  window_system_stop(p.win);
  p.win = window_state{};
}

bool program_window_pump(const window_event_sink& sink) { return pump_window_events(g_plat.win, g_plat.raw, sink); }
void program_window_present() { SwapGLBuffers(g_plat.gl); }
int program_window_width() { return g_plat.win.client_w; }
int program_window_height() { return g_plat.win.client_h; }
bool program_window_read_size() { return read_client_size(g_plat.win); }

void program_window_viewport(int width, int height, int lw, int lh) {
  g_plat.win.client_w = width;
  g_plat.win.client_h = height;
  SetGLViewport(g_plat.gl, width, height, lw, lh);
}

native_window plat_window() { return g_plat.win.window; }
void plat_set_window(native_window window) { g_plat.win.window = window; }
bool plat_is_fullscreen() { return g_plat.win.fullscreen; }
bool program_window_up() { return g_plat.win.window != nullptr; }

void program_window_show() {
  show_main_window(g_plat.win);
  force_foreground(g_plat.win);
}

void program_window_hide() { hide_main_window(g_plat.win); }
void program_window_minimise() { minimise_main_window(g_plat.win); }
void program_window_restore() { restore_main_window(g_plat.win); }
bool program_window_minimised() { return window_is_minimised(g_plat.win); }
bool program_window_has_focus() { return window_has_focus(g_plat.win); }

bool program_window_toggle_fullscreen() {
  toggle_fullscreen(g_plat.win, true);
  return read_client_size(g_plat.win);
}

void program_window_hide_cursor() { hide_cursor_over_window(g_plat.win); }
raw_input_state& program_window_keys() { return g_plat.raw; }
joystick_module& program_window_joysticks() { return g_plat.joy; }

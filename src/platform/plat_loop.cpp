// The game platform's run-loop glue: window and device events, the game window's function keys,
// the options overlay's keys and changes, and the control snapshot for the machine.
#include "platform/plat_loop.h"

#include <cstdio>
#include <cstring>

#include "base/paths.h"

#include "base/log.h"
#include "platform/control_map.h"
#include "platform/plat_state.h"
#include "platform/player_keys.h"
#include "shell/control_settings.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "shell/settings.h"

namespace {

// Connects SDL events, the options overlay and the machine's controls through the shared g_plat,
// g_settings and g_options. Pumping the messages updates the key state and acts on function keys;
// the overlay pass then reads that key state and applies its changes to the window; the input poll
// turns the same state into a control snapshot. A wish to quit from any of these paths ends up in
// g_options.quit.
void toggle_switch(bool& sw, const char* format) {
  sw = !sw;
  plat_log(LOG_INFO, __FILE__, __LINE__, "WndProc", format, sw ? "CLOSED" : "open");
}

bool key_bound(control_id c, int code) {
  const effective_bindings e = bindings_of(g_settings, c, g_options.sequel);
  for (int i = 0; i < e.count; ++i)
    if (e.items[i] == key_binding(code)) return true;
  return false;
}

// The player's keys wait while the options overlay is open.
void player_key(int code) {
  if (g_plat.overlay.open || g_plat.chooser.open) return;
  if (key_bound(control_id::pause, code)) toggle_pause();
  else if (key_bound(control_id::snapshot, code)) take_snapshot();
}

// Pause and snapshot on mouse and joystick buttons: on their first press, as keys are.
void player_buttons_pass() {
  input_snapshot in;
  in.key_state = g_plat.raw.key_state;
  in.mouse_buttons = g_plat.raw.mouse_buttons;
  in.active = g_plat.win.active;
  effective_bindings e[2] = {bindings_of(g_settings, control_id::pause, g_options.sequel),
                             bindings_of(g_settings, control_id::snapshot, g_options.sequel)};
  bool held[2];
  for (int k = 0; k < 2; ++k) {
    effective_bindings buttons;  // the keys act through key_pressed
    for (int i = 0; i < e[k].count; ++i)
      if (e[k].items[i].kind != binding_kind::key) buttons.items[buttons.count++] = e[k].items[i];
    held[k] = control_held(buttons, in, g_settings, g_plat.joy);
  }
  player_buttons& b = g_plat.buttons;
  if (!g_plat.overlay.open) {
    if (held[0] && !b.pause) toggle_pause();
    if (held[1] && !b.snapshot) take_snapshot();
  }
  b.pause = held[0];
  b.snapshot = held[1];
}

// The game window's actions on the first press of a key.
void key_pressed(const key_press& k) {
  control_mapping& m = g_plat.map;
  switch (k.code) {
    case vk::enter:
      if (k.alt) {
        switch_fullscreen();
        g_plat.raw.key_state[vk::enter] = 0;  // the overlay does not see this Enter
      } else {
        player_key(k.code);
      }
      break;
    case vk::escape:
      if (!g_plat.overlay.open && !g_plat.chooser.open) g_options.quit = true;
      break;
    case vk::f1: toggle_switch(m.diag, "diagnostic switch %s (F1)"); break;
    case vk::f1 + 1:
      toggle_switch(m.self_test, "self-test switch %s (F2)");
      plat_set_title(
          m.self_test ? "self-test switch ON: statistics (7 = options) in the attract mode; the self test after a reset"
                      : "self-test switch off");
      break;
    case vk::f1 + 3:
      toggle_switch(m.sound_test, "sound board test switch %s (F4)");
      plat_set_title(m.sound_test ? "sound board test switch ON: it plays every sound in turn"
                                  : "sound board test switch off");
      break;
    case vk::f1 + 8:  // F9: a recording starts or stops (the run loop does it)
      if (!g_plat.overlay.open && !g_plat.chooser.open) g_plat.state = {state_key::record, 1};
      break;
    case vk::f1 + 7:
      g_settings.mouse_capture = !g_settings.mouse_capture;  // not saved
      update_mouse_clip();
      break;
    case vk::f1 + 4:  // F5: save the state (the run loop does it); with Shift: choose the slot
    case vk::f1 + 6:  // F7: load
      if (!g_plat.overlay.open && !g_plat.chooser.open) {
        const bool save = k.code == vk::f1 + 4;
        if (key_down(g_plat.raw, vk::lshift) || key_down(g_plat.raw, vk::rshift))
          slot_chooser_open(g_plat.chooser, save, exe_dir(), g_options.sequel ? "drv" : "corvane", g_plat.raw.key_state);
        else g_plat.state = {save ? state_key::save : state_key::load, 1};
      }
      break;
    default: player_key(k.code); break;
  }
}

// What a window event means for the game.
void window_event_arrived(window_event e) {
  switch (e) {
    case window_event::moved:
    case window_event::focus_gained: update_mouse_clip(); break;
    case window_event::resized: window_resized(); break;
    case window_event::focus_lost:
      RawInput_ReleaseKeys(g_plat.raw);
      update_mouse_clip();
      break;
    case window_event::devices_changed: joystick_request_rescan(g_plat.joy); break;
    default: break;
  }
}

}  // namespace

void apply_overlay_result(const overlay_result& r) {
  platform_settings& s = g_settings;
  for (int i = 0; i < r.fullscreen_toggles; ++i) switch_fullscreen();
  if (r.fullscreen_toggles > 0) s.fullscreen = g_plat.win.fullscreen;
  if (r.widescreen_changed) set_widescreen(s.widescreen);
  if (r.vsync_on) s.vsync = SetSwapMode(g_plat.gl, 1);
  for (int i = 0; i < r.vsync_toggles; ++i) s.vsync = SetSwapMode(g_plat.gl, s.vsync == 0 ? 1 : 0);
  if (r.line_width_changed) update_line_metrics();
  if (r.esc_latched) g_plat.map.esc_latch = true;
  if (r.save) options_save(s);
  if (r.save_controls) save_control_settings(s);
}

void plat_overlay_keys_at(double now_ms) {
  if (g_plat.chooser.open) {
    const bool saving = g_plat.chooser.saving;
    const int slot = slot_chooser_keys(g_plat.chooser, g_plat.raw.key_state);
    if (slot > 0) g_plat.state = {saving ? state_key::save : state_key::load, slot};
    if (slot < 0) g_plat.map.esc_latch = true;  // the Esc that closed the page does not end the run
    std::memcpy(g_plat.overlay.previous_keys, g_plat.raw.key_state, sizeof g_plat.overlay.previous_keys);
    return;
  }
  // The joysticks are read here too: a paused machine polls nothing, and the overlay and the
  // pause button work from a joystick alone.
  joystick_poll(g_plat.joy);
  player_buttons_pass();
  const overlay_input in{g_plat.raw.key_state, g_plat.raw.mouse_buttons, &g_plat.joy, g_options.sequel};
  apply_overlay_result(options_handle_input(g_plat.overlay, g_settings, in, now_ms));
}

void plat_overlay_keys() { plat_overlay_keys_at(plat_clock_ms()); }

bool plat_pump_messages() {
  const bool quit = pump_window_events(g_plat.win, g_plat.raw, window_event_sink{window_event_arrived, key_pressed});
  if (quit) g_options.quit = true;
  return quit;
}

void poll_input_at(control_state& out, double now_ms) {
  input_snapshot in;
  in.key_state = g_plat.raw.key_state;
  in.mouse_buttons = g_plat.raw.mouse_buttons;
  in.active = g_plat.win.active;
  in.overlay_open = g_plat.overlay.open || g_plat.chooser.open;
  in.binding_page = g_plat.overlay.open && g_plat.overlay.controls.open;
  in.sequel = g_options.sequel;
  in.test_option = g_options.test;
  in.unpaced = g_options.turbo || g_options.hidden;
  // Unpaced runs read no device: the motion stays for later and the joysticks are not polled.
  if (!in.unpaced) {
    RawInput_TakeMouseDelta(g_plat.raw, in.dx, in.dy);
    joystick_poll(g_plat.joy);
  }
  const mapping_result r = map_controls(g_plat.map, in, g_settings, g_plat.joy, now_ms);
  out = r.controls;
  if (r.close_overlay) {
    g_plat.chooser.open = false;
    options_close(g_plat.overlay);
    options_save(g_settings);
  }
  if (r.quit) g_options.quit = true;
}

void plat_poll_input(control_state& out) { poll_input_at(out, plat_clock_ms()); }

void plat_set_title(const char* text) { set_window_title(g_plat.win, text); }

void plat_message_box(const char* caption, const char* text) {
  // msg_box has put the text on standard error already.
  if (!show_message_box(caption, text)) LOG_WARN_F("the message box could not be shown");
}

// The command's test option counts as a closed switch, whatever F2 has set.
bool plat_self_test_on() { return g_plat.map.self_test || g_options.test; }
bool plat_sound_test_on() { return g_plat.map.sound_test; }

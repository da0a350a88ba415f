// The platform of a game run: one record holding the state of every piece. The window, GL,
// raw input and joystick parts are the launcher's pieces too; the control mapping, the options
// overlay and the logical screen belong to the game.
#pragma once

#include "platform/control_map.h"
#include "platform/joystick.h"
#include "platform/options_overlay.h"
#include "platform/plat_present.h"
#include "platform/player_keys.h"
#include "platform/program_window.h"
#include "platform/raw_input.h"
#include "platform/slot_chooser.h"
#include "platform/sys_gl.h"
#include "platform/window_system.h"
#include "shell/platform.h"

struct platform_state {
  window_state win;
  gl_state gl;
  raw_input_state raw;
  joystick_module joy;
  control_mapping map;
  overlay_state overlay;
  screen_state screen;
  player_buttons buttons;   // pause and snapshot on mouse or joystick buttons
  bool paused = false;      // P or Pause: the run loop leaves the machine alone
  state_request state = {};  // F5, F7 or a slot chosen, until the run loop takes it
  slot_chooser chooser;      // Shift+F5, Shift+F7
  bool fine_timer = false;  // the 1 ms timer resolution was asked for
};

extern platform_state g_plat;

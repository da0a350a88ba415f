// The launcher's record: its settings, the two games, the menu and what the frames share.
#pragma once

#include <chrono>
#include <string>

#include "launcher/menu/game_entry.h"
#include "launcher/menu/launcher_input.h"
#include "launcher/menu/menu_draw.h"
#include "launcher/update/update.h"
#include "launcher/update/update_state.h"
#include "launcher/update/update_worker.h"

// The launcher's keys of selection.ini beyond the games' own.
struct launcher_settings {
  bool fullscreen = true;
  bool music = true;
  char joystick_ignore[256] = {};
  std::string page_url;
  update_config update;
};

struct launcher_state {
  std::string exe_path;  // the running executable; the games start from it
  std::string dir;       // its folder with the trailing '/'
  launcher_settings settings;
  game_entry games[2];
  std::string theme_path;
  update_state* update = nullptr;  // shared with the background check, which may outlive us
  update_worker updating;          // the update button's work while it runs
  menu_scene scene;

  int selection = 0;  // 0, 1 games; 2 project page; 3 update
  int previous_bits = 0;
  bool have_previous = false;  // no edges on the first frame and after coming back
  bool waiting = false;        // the browser has the screen until the window is back in front
  bool left_front = false;     // while waiting: the window was minimised or lost the focus
  bool quit = false;
  mouse_accumulator mouse;
  int last_identifier = 0;

  std::chrono::steady_clock::time_point clock_start;
  double previous_t = 0;  // time of the previous drawn frame, seconds
  bool gl_up = false, log_up = false;
};

// The headless platform's own controls, for tests and for runs without a display.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/picture_ring.h"
#include "shell/platform.h"

// Largest shot side the software renderer makes (as a GL renderbuffer limit would bound it).
constexpr int headless_shot_limit = 8192;

struct headless_state {
  picture_ring ring;
  control_state controls{0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::string title;
  std::vector<std::string> message_boxes;  // caption + ": " + text of every box shown
  bool fail_init = false;                  // plat_init fails right after opening the log
  int quit_after_pumps = -1;               // a quit message arrives at this pump (negative: never)
  int pumps = 0;
  std::function<void()> on_pump;  // called at every message pump (a test's player)
  std::function<void(control_state&)> on_poll;  // called at every control snapshot (a test's player)
  bool paused = false;            // what plat_paused answers
  state_request state = {};       // what plat_take_state_request answers next (once)
  bool rewind_held = false;       // what plat_rewind_held answers
  bool rewind_keys = false;       // what plat_can_rewind answers: a test's player who holds Backspace
  bool self_test = false;
  bool sound_test = false;
  bool stream_open = false;
  unsigned long stream_samples = 0;
};

headless_state& headless();

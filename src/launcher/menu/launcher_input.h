// The launcher's input: keyboard, mouse and joysticks folded into a few menu bits once a frame.
#pragma once

#include <cstdint>

#include "platform/joystick.h"
#include "platform/raw_input.h"

constexpr int input_left = 0x01, input_right = 0x02, input_select = 0x04, input_quit = 0x08, input_up = 0x10,
              input_down = 0x20;

// Mouse motion summed over frames until it is far enough to count as a step.
struct mouse_accumulator {
  int x = 0, y = 0;
};

// One joystick as the launcher sees it after a poll.
struct stick_reading {
  const char* name = "";
  bool connected = false;
  bool has_stick = false;
  int x = 0, y = 0;  // -128..127, y negative upwards
  bool button[4] = {};
};

// Everything one frame's bits are made from.
struct launcher_reading {
  const uint8_t* key_state = nullptr;  // 256 bytes, 0x80 while down
  uint8_t mouse_buttons = 0;           // bit 0 left
  int dx = 0, dy = 0;                  // mouse motion since the last frame
  const stick_reading* sticks = nullptr;
  int stick_count = 0;
};

struct launcher_bits_result {
  int bits = 0;
  // What gave the select bit, for the log: 100 + 10 x device + button for a joystick button, else
  // left Ctrl 4 + Space 2 + Enter 1 + left mouse button 8.
  int identifier = 0;
};

// The bits of one reading. The accumulators take the motion; one that gives a step starts again
// from 0. Devices whose name contains a fragment of the ';'-separated ignore text are skipped.
launcher_bits_result launcher_bits(mouse_accumulator& acc, const launcher_reading& in, const char* ignore);

// Reads the raw input's keys, buttons and motion and polls the joysticks, then launcher_bits.
launcher_bits_result launcher_input(raw_input_state& raw, joystick_module& joy, mouse_accumulator& acc,
                                    const char* ignore);

// The options overlay's CONTROLS page: every cabinet control with its bindings, where the player
// adds one (the next key, mouse button, joystick button or axis pressed), removes one, clears a
// control or restores the defaults. A binding another control holds moves only when confirmed.
// The page works from the keyboard and from a joystick alone: the overlay turns a stick into the
// arrow keys and any of the first four buttons into Enter (overlay_input.cpp); a capture that
// sees nothing gives up by itself, so no Esc is needed.
#pragma once

#include <cstdint>

#include "platform/joystick.h"
#include "shell/control_bindings.h"
#include "shell/settings.h"

constexpr int controls_rows = control_count + 2;  // the controls, then DEFAULTS and BACK
constexpr int defaults_row = control_count, back_row = control_count + 1;
// A capture that sees nothing pressed for this long ends as if Esc had been pressed.
constexpr double capture_timeout_ms = 10000;

enum class page_mode : uint8_t { browse, capture, confirm };

struct controls_page_state {
  bool open = false;
  int row = 0;
  int slot = 0;  // on a control row: its bindings 0..n-1, then ADD (n) and CLEAR (n + 1)
  page_mode mode = page_mode::browse;
  bool armed = false;          // capture: everything was let go since it began
  double capture_end_ms = 0;   // capture: when it gives up
  int rest[max_joysticks][joystick_axis_count] = {};  // capture: the axes as they were at its start
  binding pending;             // confirm: the captured binding another control holds
  int owner = -1;              //          that control
  bool move = false;           //          the choice shown: MOVE (true) or KEEP
  char message[80] = {};       // the last outcome, shown under the rows
};

// What one pass of the page saw: new presses (keyboard, or the joystick acting as arrows and
// Enter) and the devices as they are, for a capture.
struct page_keys {
  bool up = false, down = false, left = false, right = false, enter = false, esc = false, del = false;
};
struct capture_view {
  const uint8_t* key_state = nullptr;  // 256 bytes, 0x80 while down
  uint8_t mouse_buttons = 0;
  const joystick_module* joy = nullptr;
  const char* ignore = "";  // [joystick] ignore: those devices are not read
};

struct page_result {
  bool save = false;    // the bindings changed: write them
  bool closed = false;  // BACK or Esc: the OPTIONS page again
};

void controls_page_open(controls_page_state& p);
// One pass at now_ms.
page_result controls_page_handle(controls_page_state& p, platform_settings& s, const page_keys& k,
                                 const capture_view& v, bool sequel, double now_ms);
// Adds the page's strokes to the renderer.
void controls_page_draw(const controls_page_state& p, const platform_settings& s, bool sequel);

// The number of slots of a row: a control's bindings plus ADD and CLEAR; 1 for the last two rows.
int controls_row_slots(const platform_settings& s, int row, bool sequel);
// The first input pressed now that was not held at rest: a key (Esc, F1, F2, F4, F8 and Delete
// stay the page's and the window's), a mouse button, a joystick button, or an axis moved half
// way from where it rested. False when nothing is.
bool first_pressed(const capture_view& v, const int (&rest)[max_joysticks][joystick_axis_count], binding& out);
// Whether anything at all is held or moved from rest (a capture waits until nothing is).
bool anything_held(const capture_view& v, const int (&rest)[max_joysticks][joystick_axis_count]);

// The CONTROLS page: moving about, capturing a binding, confirming a move, the edits.
#include "platform/controls_page.h"

#include <algorithm>
#include <cstdio>

#include "platform/control_map.h"
#include "platform/raw_input.h"
#include "shell/control_settings.h"

namespace {

// Keys a capture never takes: they cancel it, or belong to the window (switches, mouse capture).
bool reserved_key(int code) {
  // The offsets count from F1, so +1, +3 and +7 are F2, F4 and F8. Only first_pressed skips these
  // keys; anything_held still counts them as held.
  return code == vk::escape || code == vk::f1 || code == vk::f1 + 1 || code == vk::f1 + 3 || code == vk::f1 + 7 ||
         code == vk::del;
}

// The null test comes first, so a view without joysticks has no readable device. The other
// conditions are the ones map_controls sets for a device that counts.
bool device_read(const capture_view& v, int i) {
  return v.joy && joystick_connected(*v.joy, i) && joystick_has_stick(*v.joy, i) &&
         !joystick_name_ignored(joystick_name(*v.joy, i), v.ignore);
}

// Capped at the array size because the result bounds the loops that index the rest array.
int polled(const capture_view& v) { return v.joy ? std::min(v.joy->polled, max_joysticks) : 0; }

// Formats with one %s or none simply ignore the surplus arguments. Text longer than the message
// buffer is cut, not overrun.
void say(controls_page_state& p, const char* format, const char* a = "", const char* b = "") {
  std::snprintf(p.message, sizeof p.message, format, a, b);
}

// Valid only for rows below control_count; DEFAULTS and BACK have no control behind them.
control_id row_control(int row) { return static_cast<control_id>(row); }

static_assert(max_bindings == 4, "the message below names the limit");

void start_capture(controls_page_state& p, const platform_settings& s, const capture_view& v, bool sequel,
                   double now) {
  // A full control is refused here, before the mode changes, so the player is not asked for a
  // press that could not be stored.
  if (bindings_of(s, row_control(p.row), sequel).count >= max_bindings) {
    say(p, "%s HAS 4 BINDINGS: REMOVE ONE FIRST", control_label(row_control(p.row)));
    return;
  }
  p.mode = page_mode::capture;
  p.armed = false;
  p.capture_end_ms = now + capture_timeout_ms;
  // Every entry is written, with 0 for devices that are not read, so nothing stays from an earlier
  // capture. An axis that rests at -128 is stored as such and does not look pressed.
  for (int i = 0; i < max_joysticks; ++i)
    for (int a = 0; a < joystick_axis_count; ++a)
      p.rest[i][a] = i < polled(v) && device_read(v, i) ? joystick_axis(joystick_state(*v.joy, i), a) : 0;
  p.message[0] = '\0';
}

// Adds the binding to the selected control; one another control holds waits for a confirmation.
bool take(controls_page_state& p, platform_settings& s, const binding& b, bool sequel) {
  const control_id c = row_control(p.row);
  const std::string name = binding_name(b);
  const int owner = control_with(s, b, sequel);
  const effective_bindings mine = bindings_of(s, c, sequel);
  // The control's own bindings are checked before the owner, so pressing one again ends with a
  // message and never asks to move it.
  for (int i = 0; i < mine.count; ++i)
    if (mine.items[i] == b) {
      say(p, "%s IS BOUND ALREADY", name.c_str());
      p.mode = page_mode::browse;
      return false;
    }
  // Nothing in the settings changes yet, so the result is false and nothing is saved. KEEP is
  // preselected: Enter alone leaves the binding where it is.
  if (owner >= 0) {
    p.mode = page_mode::confirm;
    p.pending = b;
    p.owner = owner;
    p.move = false;
    say(p, "%s IS TAKEN BY %s", name.c_str(), control_label(static_cast<control_id>(owner)));
    return false;
  }
  p.mode = page_mode::browse;
  if (!add_binding(s, c, b, sequel)) return false;
  p.slot = bindings_of(s, c, sequel).count;  // ADD again, for the next one
  say(p, "%s ADDED TO %s", name.c_str(), control_label(c));
  return true;
}

bool move_pending(controls_page_state& p, platform_settings& s, bool sequel) {
  const control_id from = static_cast<control_id>(p.owner), to = row_control(p.row);
  const effective_bindings e = bindings_of(s, from, sequel);
  // The old owner loses the binding before the new one gets it, so the two do not hold it
  // together.
  for (int i = 0; i < e.count; ++i)
    if (e.items[i] == p.pending) remove_binding(s, from, i, sequel);
  const std::string name = binding_name(p.pending);
  p.mode = page_mode::browse;
  // True even when the add is refused: the removal above has already changed the settings, and
  // they must be saved.
  if (!add_binding(s, to, p.pending, sequel)) return true;
  p.slot = bindings_of(s, to, sequel).count;
  say(p, "%s MOVED TO %s", name.c_str(), control_label(to));
  return true;
}

page_result browse(controls_page_state& p, platform_settings& s, const page_keys& k, const capture_view& v,
                   bool sequel, double now) {
  page_result r;
  if (k.esc) {
    p.open = false;
    r.closed = true;
    return r;
  }
  if (k.up || k.down) {
    // Up adds controls_rows - 1 instead of subtracting 1, which keeps the remainder from going
    // negative: from row 0 it lands on controls_rows - 1, the BACK row.
    p.row = (p.row + (k.up ? controls_rows - 1 : 1)) % controls_rows;
    p.slot = p.row < control_count ? bindings_of(s, row_control(p.row), sequel).count : 0;  // ADD
    p.message[0] = '\0';
  }
  const int slots = controls_row_slots(s, p.row, sequel);
  if (k.left) p.slot = std::max(0, p.slot - 1);
  if (k.right) p.slot = std::min(slots - 1, p.slot + 1);
  // The row may have changed above, and its bindings can differ from the last pass. A row has at
  // least one slot, so the upper bound is never below 0.
  p.slot = std::clamp(p.slot, 0, slots - 1);
  if (p.row == defaults_row) {
    if (k.enter) {
      restore_default_bindings(s, sequel);
      say(p, "DEFAULTS RESTORED");
      r.save = true;
    }
    return r;
  }
  if (p.row == back_row) {
    if (k.enter) {
      p.open = false;
      r.closed = true;
    }
    return r;
  }
  const control_id c = row_control(p.row);
  // With 3 bindings there are 5 slots: 0 to 2 are the bindings, n = 3 is ADD and 4 is CLEAR.
  const int n = slots - 2;
  const bool on_binding = p.slot < n;
  if ((k.del && n > 0) || (k.enter && on_binding)) {
    const int at = on_binding ? p.slot : n - 1;  // Delete on ADD or CLEAR: the last one
    // The name is fetched before the removal, because afterwards this index no longer stands for
    // the removed binding.
    const std::string name = binding_name(bindings_of(s, c, sequel).items[at]);
    if (remove_binding(s, c, at, sequel)) {
      say(p, "%s REMOVED FROM %s", name.c_str(), control_label(c));
      r.save = true;
      // The row is one slot shorter now. With 2 bindings and the cursor on CLEAR (3), 3 slots
      // remain and the cursor moves to 2, which is CLEAR again.
      p.slot = std::min(p.slot, controls_row_slots(s, p.row, sequel) - 1);
    }
  } else if (k.enter && p.slot == n) {
    start_capture(p, s, v, sequel, now);
  } else if (k.enter && p.slot == n + 1) {
    clear_bindings(s, c, sequel);
    say(p, "%s CLEARED", control_label(c));
    p.slot = 0;
    r.save = true;
  }
  return r;
}

}  // namespace

bool anything_held(const capture_view& v, const int (&rest)[max_joysticks][joystick_axis_count]) {
  binding ignored;
  if (v.mouse_buttons) return true;
  if (v.key_state)
    for (int code = 1; code < 256; ++code)
      if (key_down(v.key_state, code)) return true;
  // Keys and mouse were tested above, so the view passed on has neither and only the joysticks are
  // searched. The binding found is thrown away.
  return first_pressed(capture_view{nullptr, 0, v.joy, v.ignore}, rest, ignored);
}

// Keys win over mouse buttons and those over joysticks when several are pressed in one pass. out
// is written only when the result is true.
bool first_pressed(const capture_view& v, const int (&rest)[max_joysticks][joystick_axis_count], binding& out) {
  if (v.key_state)
    for (int code = 1; code < 256; ++code)
      if (key_down(v.key_state, code) && !reserved_key(code)) {
        out = key_binding(code);
        return true;
      }
  for (int bit : {1, 2, 4})
    if (v.mouse_buttons & bit) {
      out = mouse_binding(bit);
      return true;
    }
  for (int i = 0; i < polled(v); ++i) {
    if (!device_read(v, i)) continue;
    const joystick_info& info = joystick_state(*v.joy, i);
    for (int b = 0; b < joystick_button_count(*v.joy, i) && b < max_joystick_buttons; ++b)
      if (info.button[b]) {
        out = joy_button_binding(b);
        return true;
      }
    const int axes = std::max(2, std::min(info.axes, joystick_axis_count));
    for (int a = 0; a < axes; ++a) {
      // Measured from the rest position, not from the centre: an axis that rested at -128 and now
      // reads -60 has moved 68, which passes axis_press and binds the positive direction.
      const int moved = joystick_axis(info, a) - rest[i][a];
      if (moved >= axis_press || moved <= -axis_press) {
        out = joy_axis_binding(a, moved < 0 ? -1 : +1);
        return true;
      }
    }
  }
  return false;
}

int controls_row_slots(const platform_settings& s, int row, bool sequel) {
  if (row < 0 || row >= control_count) return 1;
  return bindings_of(s, row_control(row), sequel).count + 2;
}

void controls_page_open(controls_page_state& p) {
  p = controls_page_state{};
  p.open = true;
  p.slot = 0;
}

page_result controls_page_handle(controls_page_state& p, platform_settings& s, const page_keys& k,
                                 const capture_view& v, bool sequel, double now) {
  page_result r;
  switch (p.mode) {
    case page_mode::browse: return browse(p, s, k, v, sequel, now);
    case page_mode::capture: {
      // Tested before the wait for release, so a key or button that stays held cannot keep the
      // capture open past its time.
      if (k.esc || now >= p.capture_end_ms) {
        p.mode = page_mode::browse;
        say(p, k.esc ? "CANCELLED" : "NOTHING PRESSED: CANCELLED");
        return r;
      }
      // The press that began the capture (Enter, a button) is let go first.
      if (!p.armed) {
        // The pass that finds everything released only arms the capture; a press is taken from the
        // next pass on.
        p.armed = !anything_held(v, p.rest);
        return r;
      }
      binding b;
      if (first_pressed(v, p.rest, b)) r.save = take(p, s, b, sequel);
      return r;
    }
    case page_mode::confirm:
      // The toggle comes before Enter is looked at, so with both in one pass Enter confirms the
      // new choice.
      if (k.left || k.right) p.move = !p.move;
      if (k.esc || (k.enter && !p.move)) {
        p.mode = page_mode::browse;
        say(p, "%s STAYS WITH %s", binding_name(p.pending).c_str(), control_label(static_cast<control_id>(p.owner)));
      } else if (k.enter) {
        r.save = move_pending(p, s, sequel);
      }
      return r;
  }
  return r;
}

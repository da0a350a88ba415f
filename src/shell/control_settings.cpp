// The bindings in force and the page's edits.
#include "shell/control_settings.h"

namespace {

// The control's [joystick] button (0-based, negative = none), or null without such a key.
const int* button_of(const platform_settings& s, control_id c) {
  switch (c) {
    case control_id::fire_r: return &s.button_fire_r;
    case control_id::fire_l: return &s.button_fire_l;
    case control_id::thumb_r: return &s.button_thumb_r;
    case control_id::thumb_l: return &s.button_thumb_l;
    case control_id::coin_l: return &s.button_coin;
    default: return nullptr;
  }
}
// The const overload holds the only control-to-key mapping. Casting its result back is allowed
// because s itself came in as non-const.
int* button_of(platform_settings& s, control_id c) {
  return const_cast<int*>(button_of(static_cast<const platform_settings&>(s), c));
}

// Until the lists are loaded the stored ones are ignored, and the defaults are worked out afresh
// on each call.
binding_list list_of(const platform_settings& s, control_id c, bool sequel) {
  return s.controls.loaded ? s.controls.list[static_cast<int>(c)] : default_bindings(c, sequel);
}

// i must lie within 0 to count - 1. The items after it move down one place, so the rest keep their
// order.
void erase(binding_list& l, int i) {
  for (int k = i; k + 1 < l.count; ++k) l.items[k] = l.items[k + 1];
  --l.count;
}

}  // namespace

void load_default_bindings(platform_settings& s, bool sequel) {
  if (s.controls.loaded) return;
  for (int c = 0; c < control_count; ++c) s.controls.list[c] = default_bindings(static_cast<control_id>(c), sequel);
  s.controls.loaded = true;
}

// With button 2 in the key and a list of a non-joystick binding, button 5 and button 2, the result
// is the non-joystick binding, button 2, button 5, with primary 1.
effective_bindings bindings_of(const platform_settings& s, control_id c, bool sequel) {
  effective_bindings e;
  const binding_list l = list_of(s, c, sequel);
  const int* button = button_of(s, c);
  const bool has_primary = button && *button >= 0 && *button < 32;
  // The [joystick] button stands before the list's own joystick bindings.
  bool placed = !has_primary;
  for (int i = 0; i < l.count && e.count < max_bindings; ++i) {
    if (!placed && is_joystick(l.items[i])) {
      e.primary = e.count;
      e.items[e.count++] = joy_button_binding(*button);
      placed = true;
      if (e.count >= max_bindings) break;
    }
    if (has_primary && l.items[i] == joy_button_binding(*button)) continue;  // listed twice
    if (e.count >= max_bindings - (placed ? 0 : 1)) break;  // room kept for the [joystick] button
    e.items[e.count++] = l.items[i];
  }
  // A list without joystick bindings gets the button last.
  if (!placed && e.count < max_bindings) {
    e.primary = e.count;
    e.items[e.count++] = joy_button_binding(*button);
  }
  return e;
}

int control_with(const platform_settings& s, const binding& b, bool sequel) {
  for (int c = 0; c < control_count; ++c) {
    // Searching the merged result finds a button held only by a [joystick] key as well.
    const effective_bindings e = bindings_of(s, static_cast<control_id>(c), sequel);
    for (int i = 0; i < e.count; ++i)
      if (e.items[i] == b) return c;
  }
  return -1;
}

bool add_binding(platform_settings& s, control_id c, const binding& b, bool sequel) {
  if (b.kind == binding_kind::none) return false;
  const effective_bindings e = bindings_of(s, c, sequel);
  if (e.count >= max_bindings) return false;
  for (int i = 0; i < e.count; ++i)
    if (e.items[i] == b) return false;
  // Has to come before the edit: list_of passes over the stored lists while loaded is false, so a
  // binding appended earlier would not show.
  load_default_bindings(s, sequel);
  int* button = button_of(s, c);
  if (button && *button < 0 && b.kind == binding_kind::joy_button) {
    *button = b.code;
    return true;
  }
  binding_list& l = s.controls.list[static_cast<int>(c)];
  // The stored list can be full although e is not, since e leaves out an entry that repeats the
  // key's button.
  if (l.count >= max_bindings) return false;
  l.items[l.count++] = b;
  return true;
}

bool remove_binding(platform_settings& s, control_id c, int index, bool sequel) {
  const effective_bindings e = bindings_of(s, c, sequel);
  if (index < 0 || index >= e.count) return false;
  // The index stays good across this load, because e was built from the same defaults that are now
  // stored.
  load_default_bindings(s, sequel);
  binding_list& l = s.controls.list[static_cast<int>(c)];
  if (index == e.primary) {
    int* button = button_of(s, c);
    *button = -1;
    // The first joystick button listed moves into the key and leaves the list. If there is none,
    // the key stays at -1.
    for (int i = 0; i < l.count; ++i)
      if (l.items[i].kind == binding_kind::joy_button) {
        *button = l.items[i].code;
        erase(l, i);
        break;
      }
    return true;
  }
  // Positions in e and in the list differ once the key's button is merged in, so the stored entry
  // is found by value.
  for (int i = 0; i < l.count; ++i)
    if (l.items[i] == e.items[index]) {
      erase(l, i);
      return true;
    }
  return false;
}

void clear_bindings(platform_settings& s, control_id c, bool sequel) {
  // Without the load, the emptied list would be ignored and the control would still show its
  // defaults.
  load_default_bindings(s, sequel);
  s.controls.list[static_cast<int>(c)] = binding_list{};
  if (int* button = button_of(s, c)) *button = -1;
}

void restore_default_bindings(platform_settings& s, bool sequel) {
  // load_default_bindings returns at once while this is set, so it is cleared to have every list
  // overwritten.
  s.controls.loaded = false;
  load_default_bindings(s, sequel);
  s.button_fire_r = 0;
  s.button_fire_l = 1;
  s.button_thumb_r = 2;
  s.button_thumb_l = 3;
  s.button_coin = 6;
}

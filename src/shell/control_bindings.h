// The player's bindings: which keys, mouse buttons, joystick buttons and joystick axes work each
// cabinet control, with the game's defaults, the names the settings file and the options page
// use, and the edits the page makes. Plain data and free functions; nothing here reads a device.
//
// The five controls with a [joystick] button key (both triggers, both thumbs, the left coin)
// keep that key's button as their first joystick button: the key stays what it always was, and
// the [controls] list holds everything else.
#pragma once

#include <cstdint>
#include <string>

enum class control_id : uint8_t {
  fire_r, fire_l, thumb_r, thumb_l, coin_l, coin_r, coin_aux, slam,
  yoke_left, yoke_right, yoke_up, yoke_down, pause, snapshot,
};
constexpr int control_count = 14;
// At most this many bindings per control, the [joystick] button included.
constexpr int max_bindings = 4;

enum class binding_kind : uint8_t { none, key, mouse, joy_button, joy_axis };

struct binding {
  binding_kind kind = binding_kind::none;
  uint8_t code = 0;  // key: virtual-key code; mouse: button bit (1 left, 2 right, 4 middle);
                     // joy_button: 0-based button; joy_axis: 0-based axis (0 X, 1 Y, then the extra axes)
  int8_t sign = 0;   // joy_axis: +1 or -1, the direction that works the control
  bool operator==(const binding&) const = default;
};

constexpr int max_joystick_axes = 8;

inline binding key_binding(int code) { return {binding_kind::key, static_cast<uint8_t>(code), 0}; }
inline binding mouse_binding(int bit) { return {binding_kind::mouse, static_cast<uint8_t>(bit), 0}; }
inline binding joy_button_binding(int b) { return {binding_kind::joy_button, static_cast<uint8_t>(b), 0}; }
inline binding joy_axis_binding(int axis, int sign) {
  return {binding_kind::joy_axis, static_cast<uint8_t>(axis), static_cast<int8_t>(sign < 0 ? -1 : 1)};
}
inline bool is_joystick(const binding& b) {
  return b.kind == binding_kind::joy_button || b.kind == binding_kind::joy_axis;
}

// The [controls] part of one control's bindings (the [joystick] button lives in the settings).
struct binding_list {
  binding items[max_bindings];
  int count = 0;
};

// Every control's [controls] list. Until loaded (the settings file read, or the page's first
// edit) the game's defaults are in force.
struct control_bindings {
  bool loaded = false;
  binding_list list[control_count];
  bool key_map_logged = false;  // [controls] key_map_logged: a windowed start logged the key map
};

// One control's bindings as they work, in the order the page and the key map show them.
struct effective_bindings {
  binding items[max_bindings];
  int count = 0;
  int primary = -1;  // index of the [joystick] button among items, -1 when none
};

const char* control_key(control_id c);    // the [controls] key: "fire_r" ...
const char* control_label(control_id c);  // the page's label: "RIGHT TRIGGER" ...
const char* control_words(control_id c);  // the key map's words: "right trigger" ...
// The [joystick] key of the control's first joystick button, or null for the others.
const char* control_button_key(control_id c);

// The [controls] list of a control by default (the [joystick] buttons aside); the mouse buttons
// depend on the game.
binding_list default_bindings(control_id c, bool sequel);

// The name of a binding as the settings file and the page write it: "LCTRL", "5", "F3",
// "MOUSE L", "JOY 7", "AXIS 2-"; keys without a name are "KEY n". Only the stroke font's
// characters (upper case, digits, space and : . - + / % < >).
std::string binding_name(const binding& b);
// The binding a name stands for (case and surrounding blanks ignored); false when none.
bool parse_binding(const std::string& name, binding& out);
// A list as "LCTRL, MOUSE L"; and back (unknown names are left out and returned in bad, comma
// separated; at most max_bindings kept).
std::string format_bindings(const binding_list& l);
binding_list parse_bindings(const char* text, std::string* bad = nullptr);

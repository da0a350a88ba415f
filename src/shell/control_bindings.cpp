// The player's bindings: names, defaults and their text form.
#include "shell/control_bindings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/vk_codes.h"

namespace {

// Translates bindings between their stored form and the text players read and edit, and supplies
// the defaults for each control. One table describes the controls and another names the special
// keys; binding_name and parse_binding share the key table, so a name written by one is read back
// by the other. The list functions build on that pair, joining names with commas and splitting
// them again. Nothing here keeps state between calls.
struct control_row {
  const char* key;
  const char* label;
  const char* words;
  const char* button_key;
};

// Indexed directly by control_id with no range check, so the rows must stay in the order of the
// enumerators. A null last field marks a control without a joystick button key.
constexpr control_row rows[control_count] = {
    {"fire_r", "RIGHT TRIGGER", "right trigger", "button_fire_r"},
    {"fire_l", "LEFT TRIGGER", "left trigger", "button_fire_l"},
    {"thumb_r", "RIGHT THUMB", "right thumb", "button_thumb_r"},
    {"thumb_l", "LEFT THUMB", "left thumb", "button_thumb_l"},
    {"coin_l", "LEFT COIN", "left coin", "button_coin"},
    {"coin_r", "RIGHT COIN", "right coin", nullptr},
    {"coin_aux", "AUX COIN", "auxiliary coin", nullptr},
    {"slam", "SLAM", "slam switch", nullptr},
    {"yoke_left", "YOKE LEFT", "yoke left", nullptr},
    {"yoke_right", "YOKE RIGHT", "yoke right", nullptr},
    {"yoke_up", "YOKE UP", "yoke up", nullptr},
    {"yoke_down", "YOKE DOWN", "yoke down", nullptr},
    {"pause", "PAUSE", "pause", nullptr},
    {"snapshot", "SNAPSHOT", "snapshot", nullptr},
};

// Searched by code when naming and by name when parsing, so both must be unique, and names must be
// upper case with single blanks to match the normalised input.
struct key_name {
  int code;
  const char* name;
};

// Keys with a name of their own; letters, digits and F1-F24 are named by rule below.
constexpr key_name key_names[] = {
    {vk::back, "BACKSPACE"},     {vk::tab, "TAB"},         {vk::enter, "ENTER"},
    {vk::pause, "PAUSE"},        {vk::space, "SPACE"},     {vk::prior, "PAGE UP"},
    {vk::next, "PAGE DOWN"},     {vk::end, "END"},         {vk::home, "HOME"},
    {vk::left, "LEFT"},          {vk::up, "UP"},           {vk::right, "RIGHT"},
    {vk::down, "DOWN"},          {vk::insert, "INSERT"},   {vk::del, "DELETE"},
    {vk::multiply, "KP MUL"},    {vk::add, "KP +"},        {vk::keypad_enter, "KP ENTER"},
    {vk::subtract, "KP -"},      {vk::decimal, "KP ."},    {vk::divide, "KP /"},
    {vk::lshift, "LSHIFT"},      {vk::rshift, "RSHIFT"},   {vk::lcontrol, "LCTRL"},
    {vk::rcontrol, "RCTRL"},     {vk::lmenu, "LALT"},      {vk::rmenu, "RALT"},
    {vk::shift, "SHIFT"},        {vk::control, "CTRL"},    {vk::menu, "ALT"},
};

// Normalises typed names before comparison: "  mouse   l " becomes "MOUSE L". A blank is only
// remembered until the next visible character arrives.
std::string upper_trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  std::string t;
  bool blank = false;
  for (size_t i = a; i < b; ++i) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      continue;
    }
    if (blank) t += ' ';  // runs of blanks count as one
    blank = false;
    t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return t;
}

// A decimal number from first to the end of t within lo..hi; -1 otherwise.
int number_at(const std::string& t, size_t first, int lo, int hi) {
  // At most three digits are accepted, so v cannot pass 999 or overflow. Callers can use -1 as
  // failure because their ranges start at 0 or 1.
  if (first >= t.size() || t.size() - first > 3) return -1;
  int v = 0;
  for (size_t i = first; i < t.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return -1;
    v = v * 10 + (t[i] - '0');
  }
  return v >= lo && v <= hi ? v : -1;
}

void add(binding_list& l, const binding& b) {
  // A binding beyond max_bindings is dropped silently, which keeps the write inside items.
  if (l.count < max_bindings) l.items[l.count++] = b;
}

}  // namespace

const char* control_key(control_id c) { return rows[static_cast<int>(c)].key; }
const char* control_label(control_id c) { return rows[static_cast<int>(c)].label; }
const char* control_words(control_id c) { return rows[static_cast<int>(c)].words; }
const char* control_button_key(control_id c) { return rows[static_cast<int>(c)].button_key; }

// The sequel flag moves the right mouse button from the left trigger to the right thumb and gives
// the left thumb the middle button. Letters and digits use their character as the key code.
binding_list default_bindings(control_id c, bool sequel) {
  binding_list l;
  switch (c) {
    case control_id::fire_r:
      add(l, key_binding(vk::lcontrol));
      add(l, mouse_binding(1));
      break;
    case control_id::fire_l:
      add(l, key_binding(vk::lmenu));
      if (!sequel) add(l, mouse_binding(2));
      break;
    case control_id::thumb_r:
      add(l, key_binding(vk::space));
      if (sequel) add(l, mouse_binding(2));
      break;
    case control_id::thumb_l:
      add(l, key_binding(vk::lshift));
      add(l, key_binding(vk::rshift));
      if (sequel) add(l, mouse_binding(4));
      break;
    case control_id::coin_l: add(l, key_binding('5')); break;
    case control_id::coin_r: add(l, key_binding('6')); break;
    case control_id::coin_aux: add(l, key_binding('7')); break;
    // Function key codes are consecutive, so f1 + 2 is F3.
    case control_id::slam: add(l, key_binding(vk::f1 + 2)); break;
    case control_id::yoke_left:
      add(l, key_binding(vk::left));
      add(l, joy_axis_binding(0, -1));
      break;
    case control_id::yoke_right:
      add(l, key_binding(vk::right));
      add(l, joy_axis_binding(0, +1));
      break;
    case control_id::yoke_up:
      add(l, key_binding(vk::up));
      add(l, joy_axis_binding(1, -1));
      break;
    case control_id::yoke_down:
      add(l, key_binding(vk::down));
      add(l, joy_axis_binding(1, +1));
      break;
    case control_id::pause:
      add(l, key_binding('P'));
      add(l, key_binding(vk::pause));
      break;
    case control_id::snapshot: add(l, key_binding(vk::f12)); break;
  }
  return l;
}

// Tries the rules for letters, digits, function keys and keypad digits before the table, and falls
// back to the bare code, as in "KEY 200". Buttons and axes are stored from 0 but shown from 1:
// button code 6 reads "JOY 7". An empty binding gives an empty string.
std::string binding_name(const binding& b) {
  char text[24];
  switch (b.kind) {
    case binding_kind::key: {
      const int c = b.code;
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return std::string(1, static_cast<char>(c));
      if (c >= vk::f1 && c < vk::f1 + 24) {
        std::snprintf(text, sizeof text, "F%d", c - vk::f1 + 1);
        return text;
      }
      if (c >= vk::numpad0 && c <= vk::numpad0 + 9) {
        std::snprintf(text, sizeof text, "KP %d", c - vk::numpad0);
        return text;
      }
      for (const key_name& k : key_names)
        if (k.code == c) return k.name;
      std::snprintf(text, sizeof text, "KEY %d", c);
      return text;
    }
    case binding_kind::mouse: return b.code == 1 ? "MOUSE L" : b.code == 2 ? "MOUSE R" : "MOUSE M";
    case binding_kind::joy_button: std::snprintf(text, sizeof text, "JOY %d", b.code + 1); return text;
    case binding_kind::joy_axis:
      std::snprintf(text, sizeof text, "AXIS %d%c", b.code + 1, b.sign < 0 ? '-' : '+');
      return text;
    case binding_kind::none: break;
  }
  return "";
}

// The inverse of binding_name; out is written only on success, so a caller's value survives an
// unknown name.
bool parse_binding(const std::string& name, binding& out) {
  const std::string t = upper_trimmed(name);
  if (t.empty()) return false;
  if (t.size() == 1 && ((t[0] >= 'A' && t[0] <= 'Z') || (t[0] >= '0' && t[0] <= '9'))) {
    out = key_binding(t[0]);
    return true;
  }
  for (const key_name& k : key_names)
    if (t == k.name) {
      out = key_binding(k.code);
      return true;
    }
  if (t == "MOUSE L" || t == "MOUSE R" || t == "MOUSE M") {
    // Index 6 is the letter after "MOUSE "; the results are button bits, hence 4 and not 3 for the
    // middle one.
    out = mouse_binding(t[6] == 'L' ? 1 : t[6] == 'R' ? 2 : 4);
    return true;
  }
  int n;
  if (t[0] == 'F' && (n = number_at(t, 1, 1, 24)) > 0) {
    out = key_binding(vk::f1 + n - 1);
    return true;
  }
  // The test is >= 0 here because keypad 0 is valid, unlike the forms that count from 1. "KP +"
  // and its like were already matched in the table.
  if (t.rfind("KP ", 0) == 0 && (n = number_at(t, 3, 0, 9)) >= 0) {
    out = key_binding(vk::numpad0 + n);
    return true;
  }
  // Also accepts codes that have a name: "KEY 65" equals "A" and is written back as "A".
  if (t.rfind("KEY ", 0) == 0 && (n = number_at(t, 4, 1, 254)) > 0) {
    out = key_binding(n);
    return true;
  }
  if (t.rfind("JOY ", 0) == 0 && (n = number_at(t, 4, 1, 32)) > 0) {
    out = joy_button_binding(n - 1);
    return true;
  }
  // Seven characters is the shortest form. "AXIS 2-" loses its sign, the digits from index 5 give
  // 2, and the result is axis 1 with sign -1.
  if (t.rfind("AXIS ", 0) == 0 && t.size() >= 7 && (t.back() == '+' || t.back() == '-')) {
    n = number_at(t.substr(0, t.size() - 1), 5, 1, max_joystick_axes);
    if (n > 0) {
      out = joy_axis_binding(n - 1, t.back() == '-' ? -1 : +1);
      return true;
    }
  }
  return false;
}

// No binding name contains a comma, so parse_bindings can split the text at each one.
std::string format_bindings(const binding_list& l) {
  std::string t;
  for (int i = 0; i < l.count; ++i) {
    if (i) t += ", ";
    t += binding_name(l.items[i]);
  }
  return t;
}

// Null text gives an empty list, not the defaults. Each piece between commas is parsed alone, so
// one unknown name does not spoil the rest, and empty pieces are skipped without being reported.
binding_list parse_bindings(const char* text, std::string* bad) {
  binding_list l;
  if (bad) bad->clear();
  if (!text) return l;
  const char* p = text;
  while (true) {
    const char* cut = std::strchr(p, ',');
    const std::string token(p, cut ? static_cast<size_t>(cut - p) : std::strlen(p));
    binding b;
    if (parse_binding(token, b)) {
      bool known = false;
      for (int i = 0; i < l.count; ++i) known |= l.items[i] == b;
      // Repeats are dropped without a report, even when the list is full. With a limit of four,
      // "A,B,C,D,E" keeps the first four and puts "E (too many)" in bad.
      if (!known && l.count < max_bindings) l.items[l.count++] = b;
      else if (!known && bad) *bad += (bad->empty() ? "" : ", ") + upper_trimmed(token) + " (too many)";
    } else if (!upper_trimmed(token).empty() && bad) {
      *bad += (bad->empty() ? "" : ", ") + token;
    }
    if (!cut) break;
    p = cut + 1;
  }
  return l;
}

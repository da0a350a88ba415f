// The controls in words. The bindings come from the table in force; the window's own keys
// (plat_loop.cpp) are fixed.
#include "platform/key_map.h"

#include <cstdio>
#include <vector>

#include "base/ini.h"
#include "base/log.h"
#include "shell/control_settings.h"
#include "shell/vk_codes.h"

namespace {

using names = std::vector<std::string>;

// Keeps the order of first appearance. Different bindings can share a word, as both Ctrl keys do
// in short_name, and the word is then listed once.
void add_unique(names& n, const std::string& t) {
  for (const std::string& s : n)
    if (s == t) return;
  n.push_back(t);
}

std::string join(const names& n, const char* sep) {
  std::string t;
  // The separator goes before every element but the first, so an empty list gives an empty string.
  // Callers that want "none" or "-" test for emptiness themselves.
  for (size_t i = 0; i < n.size(); ++i) t += (i ? sep : "") + n[i];
  return t;
}

bool has(const effective_bindings& e, const binding& b) {
  for (int i = 0; i < e.count; ++i)
    if (e.items[i] == b) return true;
  return false;
}

// ---- the key map's words ----

std::string key_words(int code) {
  switch (code) {
    case vk::lcontrol: return "left Ctrl";
    case vk::rcontrol: return "right Ctrl";
    case vk::lmenu: return "left Alt";
    case vk::rmenu: return "right Alt";
    case vk::lshift: return "left Shift";
    case vk::rshift: return "right Shift";
    case vk::space: return "Space";
    case vk::pause: return "Pause";
    case vk::enter: return "Enter";
    case vk::tab: return "Tab";
    case vk::left: return "Left arrow";
    case vk::right: return "Right arrow";
    case vk::up: return "Up arrow";
    case vk::down: return "Down arrow";
    default: return binding_name(key_binding(code));
  }
}

// Joystick codes count from 0 and are shown from 1, so button code 0 reads "joystick button 1".
// Keys go through key_words, which tells left from right modifiers; short_name below does not.
std::string words(const binding& b) {
  switch (b.kind) {
    case binding_kind::key: return key_words(b.code);
    case binding_kind::mouse:
      return b.code == 1 ? "left mouse button" : b.code == 2 ? "right mouse button" : "middle mouse button";
    case binding_kind::joy_button: return "joystick button " + std::to_string(b.code + 1);
    case binding_kind::joy_axis:
      return "joystick axis " + std::to_string(b.code + 1) + (b.sign < 0 ? "-" : "+");
    case binding_kind::none: break;
  }
  return "";
}

// The words of the bindings that pass the filter, both Shift keys as "left or right Shift".
names words_of(const effective_bindings& e, bool joystick) {
  names n;
  // The merged phrase is used only when both Shift keys are bound to the same control; with one of
  // them the loop falls through to "left Shift" or "right Shift". It stands where the first of the
  // two was bound, and add_unique drops the second.
  const bool both_shifts = has(e, key_binding(vk::lshift)) && has(e, key_binding(vk::rshift));
  for (int i = 0; i < e.count; ++i) {
    const binding& b = e.items[i];
    // One call returns either the joystick bindings or all the others, never a mix. Callers make
    // two calls to put keys and mouse buttons ahead of the joystick.
    if (is_joystick(b) != joystick) continue;
    if (both_shifts && b.kind == binding_kind::key && (b.code == vk::lshift || b.code == vk::rshift)) {
      add_unique(n, "left or right Shift");
      continue;
    }
    add_unique(n, words(b));
  }
  return n;
}

std::string control_line(const platform_settings& s, control_id c, bool sequel) {
  const effective_bindings e = bindings_of(s, c, sequel);
  names n = words_of(e, false);
  for (const std::string& j : words_of(e, true)) n.push_back(j);
  return n.empty() ? "none" : join(n, ", ");
}

// Tells whether the yoke can be described by the short fixed sentence in key_map_text. Each
// direction must have exactly two bindings, its arrow key and its half of a stick axis; one extra
// or missing binding gives false and the four directions are spelled out.
bool default_yoke(const platform_settings& s, bool sequel) {
  const control_id d[4] = {control_id::yoke_left, control_id::yoke_right, control_id::yoke_up, control_id::yoke_down};
  const int arrows[4] = {vk::left, vk::right, vk::up, vk::down};
  for (int i = 0; i < 4; ++i) {
    const effective_bindings e = bindings_of(s, d[i], sequel);
    // i / 2 picks the axis and i % 2 the sign: left and right are axis 0 minus and plus, up and
    // down are axis 1 minus and plus. The order of d and arrows must therefore stay as it is.
    if (e.count != 2 || !has(e, key_binding(arrows[i])) || !has(e, joy_axis_binding(i / 2, i % 2 ? +1 : -1)))
      return false;
  }
  return true;
}

// ---- the short names of the title and the page ----

std::string short_name(const binding& b) {
  // Names for places with little room: left and right modifiers share a name, so lists built from
  // it go through add_unique.
  if (b.kind == binding_kind::mouse) return b.code == 1 ? "LMB" : b.code == 2 ? "RMB" : "MMB";
  if (b.kind != binding_kind::key) return binding_name(b);
  switch (b.code) {
    case vk::lcontrol:
    case vk::rcontrol: return "Ctrl";
    case vk::lmenu:
    case vk::rmenu: return "Alt";
    case vk::lshift:
    case vk::rshift: return "Shift";
    case vk::space: return "Space";
    case vk::pause: return "Pause";
    default: return binding_name(b);
  }
}

// The title's names of a control: mouse buttons, then keys; "-" for none.
std::string title_names(const platform_settings& s, control_id c, bool sequel) {
  const effective_bindings e = bindings_of(s, c, sequel);
  names n;
  // Two passes over the same bindings put mouse buttons before keys whatever their order in the
  // table. Joystick bindings match neither pass, so a control bound only to the joystick shows
  // "-".
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < e.count; ++i) {
      const binding& b = e.items[i];
      if ((pass == 0 && b.kind == binding_kind::mouse) || (pass == 1 && b.kind == binding_kind::key))
        add_unique(n, short_name(b));
    }
  return n.empty() ? "-" : join(n, "/");
}

// Two controls that share a meaning: "a/b", or "a + b" when either has several names.
std::string pair(const std::string& a, const std::string& b) {
  // A slash already inside a name would blur where one control ends and the next begins. "5" and
  // "6" give "5/6", but "LMB/Ctrl" and "RMB/Alt" give "LMB/Ctrl + RMB/Alt".
  const bool several = a.find('/') != std::string::npos || b.find('/') != std::string::npos;
  return a + (several ? " + " : "/") + b;
}

// The yoke's keys: "arrows" for the arrow keys, else the four directions' keys.
std::string yoke_keys(const platform_settings& s, bool sequel, bool upper) {
  const control_id d[4] = {control_id::yoke_left, control_id::yoke_right, control_id::yoke_up, control_id::yoke_down};
  const int arrows[4] = {vk::left, vk::right, vk::up, vk::down};
  bool all_arrows = true;
  names keys;
  for (int i = 0; i < 4; ++i) {
    const effective_bindings e = bindings_of(s, d[i], sequel);
    // Stays true only if every direction has its own arrow key; a single miss clears it for good.
    all_arrows &= has(e, key_binding(arrows[i]));
    for (int k = 0; k < e.count; ++k)
      if (e.items[k].kind == binding_kind::key && e.items[k].code != arrows[i]) add_unique(keys, short_name(e.items[k]));
  }
  // With arrows on all four directions the one word stands for the yoke's keys, whatever else was
  // gathered. The result can be empty, and both callers then leave out the slash as well.
  if (all_arrows) return upper ? "ARROWS" : "arrows";
  return join(keys, "/");
}

bool yoke_has_axis(const platform_settings& s, bool sequel) {
  for (control_id c : {control_id::yoke_left, control_id::yoke_right, control_id::yoke_up, control_id::yoke_down}) {
    const effective_bindings e = bindings_of(s, c, sequel);
    for (int k = 0; k < e.count; ++k)
      if (e.items[k].kind == binding_kind::joy_axis) return true;
  }
  return false;
}

// Changes ASCII letters only and does not depend on the locale; digits and punctuation pass
// through.
std::string upper(std::string t) {
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return t;
}

// The page's name of a control: its first key, else its first binding, else "-".
std::string page_name(const platform_settings& s, control_id c, bool sequel) {
  // A key wins over a mouse button bound before it: left mouse button then left Ctrl gives "CTRL".
  // Only without a key does the first binding count, and the test of count keeps items[0] from
  // being read when there is none.
  const effective_bindings e = bindings_of(s, c, sequel);
  for (int i = 0; i < e.count; ++i)
    if (e.items[i].kind == binding_kind::key) return upper(short_name(e.items[i]));
  return e.count ? upper(short_name(e.items[0])) : "-";
}

}  // namespace

const char* const overlay_controls_line =
    "MOUSE/ARROWS: YOKE  CTRL/ALT: FIRE  SPACE/SHIFT: THUMB  5/6: COIN  P: PAUSE  F12: SNAP";

// Builds the long form of the key map, one topic per line. Bindable controls are looked up for
// each call, so the text follows the table in force, while the fixed window keys are written out
// literally.
std::string key_map_text(const platform_settings& s, bool sequel) {
  std::string t;
  if (default_yoke(s, sequel)) {
    t += "yoke: mouse, arrow keys, joystick stick\n";
  } else {
    t += "yoke: mouse; left " + control_line(s, control_id::yoke_left, sequel) + "; right " +
         control_line(s, control_id::yoke_right, sequel) + "; up " + control_line(s, control_id::yoke_up, sequel) +
         "; down " + control_line(s, control_id::yoke_down, sequel) + "\n";
  }
  for (control_id c : {control_id::fire_r, control_id::fire_l, control_id::thumb_r, control_id::thumb_l}) {
    std::string w = control_words(c);
    t += w + ": " + control_line(s, c, sequel) + "\n";
  }
  const effective_bindings coin = bindings_of(s, control_id::coin_l, sequel);
  // Left coin is split into two lists, unlike the other controls, so that the joystick can stand
  // in brackets after the word it belongs to. The key 5 and joystick button code 6 read "5 left
  // (or joystick button 7)".
  const names coin_keys = words_of(coin, false), coin_joy = words_of(coin, true);
  t += "coins: " + (coin_keys.empty() ? std::string("none") : join(coin_keys, ", ")) + " left" +
       (coin_joy.empty() ? "" : " (or " + join(coin_joy, ", ") + ")") + ", " +
       control_line(s, control_id::coin_r, sequel) + " right, " + control_line(s, control_id::coin_aux, sequel) +
       " auxiliary; with a credit a trigger starts a game\n";
  char autofire[64];
  // The cast drops the fraction of the rate, so 12.5 is shown as 12/s.
  std::snprintf(autofire, sizeof autofire, "autofire: %s, %d/s (options page)\n", s.autofire ? "on" : "off",
                static_cast<int>(s.autofire_hz));
  t += autofire;
  t += "switches: F1 diagnostic (and the options page), F2 self test, " + control_line(s, control_id::slam, sequel) +
       " slam, F4 sound board test\n";
  // Pause does not use control_line because that joins with commas, which already separate the
  // window keys in this sentence; here the names are joined with " or ".
  names pause = words_of(bindings_of(s, control_id::pause, sequel), false);
  for (const std::string& j : words_of(bindings_of(s, control_id::pause, sequel), true)) pause.push_back(j);
  t += "window: F8 mouse capture, Alt+Enter full screen, " + (pause.empty() ? std::string("none") : join(pause, " or ")) +
       " pause, " + control_line(s, control_id::snapshot, sequel) + " snapshot to snap/, F5 / F7 save / load the state (sta/), Esc quit";
  return t;
}

void log_key_map_on_first_start(platform_settings& s, bool sequel, bool windowed) {
  if (!windowed || s.controls.key_map_logged) return;
  LOG_INFO_F("key map:\n%s", key_map_text(s, sequel).c_str());
  // Setting the flag in s as well as in the file stops a second log from later calls in the same
  // run. This is why s is not const here.
  s.controls.key_map_logged = true;
  write_config_int("controls", "key_map_logged", 1);
}

std::string help_line_text(const platform_settings& s, bool sequel) {
  // The mouse is always named first because it is not part of the binding table. Keys follow if
  // there are any, and "/stick" is added when at least one direction is bound to a joystick axis.
  std::string yoke = "mouse";
  const std::string keys = yoke_keys(s, sequel, false);
  if (!keys.empty()) {
    yoke += '/';
    yoke += keys;
  }
  if (yoke_has_axis(s, sequel)) yoke += "/stick";
  return yoke + " = yoke, " +
         pair(title_names(s, control_id::fire_r, sequel), title_names(s, control_id::fire_l, sequel)) +
         " = triggers, " +
         pair(title_names(s, control_id::thumb_r, sequel), title_names(s, control_id::thumb_l, sequel)) +
         " = thumbs (any fires, and starts), " +
         pair(title_names(s, control_id::coin_l, sequel), title_names(s, control_id::coin_r, sequel)) + " coin, " +
         title_names(s, control_id::coin_aux, sequel) +
         " aux coin, F2 self test, F1 diag, F4 sound test, F8 mouse capture, Esc quit";
}

// Uses one name per control through page_name, where the title lists several, to keep the line
// short. Two spaces separate the groups, and all names are in capitals.
std::string overlay_controls_text(const platform_settings& s, bool sequel) {
  std::string yoke = "MOUSE";
  const std::string keys = yoke_keys(s, sequel, true);
  if (!keys.empty()) {
    yoke += '/';
    yoke += upper(keys);
  }
  return yoke + ": YOKE  " + page_name(s, control_id::fire_r, sequel) + "/" + page_name(s, control_id::fire_l, sequel) +
         ": FIRE  " + page_name(s, control_id::thumb_r, sequel) + "/" + page_name(s, control_id::thumb_l, sequel) +
         ": THUMB  " + page_name(s, control_id::coin_l, sequel) + "/" + page_name(s, control_id::coin_r, sequel) +
         ": COIN  " + page_name(s, control_id::pause, sequel) + ": PAUSE  " +
         page_name(s, control_id::snapshot, sequel) + ": SNAP";
}

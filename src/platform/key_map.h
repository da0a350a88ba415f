// The controls in words, from the bindings in force (shell/control_settings.h) and the game
// window's fixed keys: the key map a first windowed start logs, the window title's help line and
// the short controls line of the options page.
#pragma once

#include <string>

#include "shell/settings.h"

// One line per control; the mouse buttons by game and the joystick buttons as s maps them.
std::string key_map_text(const platform_settings& s, bool sequel);
// Logs "key map:" and the text at INFO on the first windowed start of the game: when windowed
// and [controls] key_map_logged is 0; then sets it to 1 in s and in the settings file. Hidden
// runs (the launcher's logo recordings) leave it for the first start the player sees.
void log_key_map_on_first_start(platform_settings& s, bool sequel, bool windowed);

// The window title's help line ("mouse/arrows/stick = yoke, LMB/Ctrl + RMB/Alt = triggers, ...").
std::string help_line_text(const platform_settings& s, bool sequel);
// The options page's controls line, in the stroke font's characters.
std::string overlay_controls_text(const platform_settings& s, bool sequel);
// That line with the default bindings.
extern const char* const overlay_controls_line;

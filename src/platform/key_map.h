// The controls in words, as the control mapping and the game window's keys give them: the key
// map a first start logs, and the short controls line of the options page.
#pragma once

#include <string>

#include "shell/settings.h"

// One line per control; the mouse buttons by game and the joystick buttons as s maps them.
std::string key_map_text(const platform_settings& s, bool sequel);
// Logs "key map:" and the text at INFO when this start writes the settings file (first_start).
void log_key_map_on_first_start(const platform_settings& s, bool sequel);

// The options page's controls line, in the stroke font's characters.
extern const char* const overlay_controls_line;

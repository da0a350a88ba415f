// The bindings in force for each control, from the settings: the [controls] lists (or the
// game's defaults until they are loaded) and the [joystick] buttons; and the edits the options
// page makes to them.
#pragma once

#include "shell/control_bindings.h"
#include "shell/settings.h"

// The control's bindings in force.
effective_bindings bindings_of(const platform_settings& s, control_id c, bool sequel);
// The control that has b among its bindings (the first in control order), or -1.
int control_with(const platform_settings& s, const binding& b, bool sequel);

// Edits (each loads the game's defaults first when nothing was loaded). A joystick button added
// to a control with a [joystick] key that holds none becomes that key's button. Adding fails
// (false) when the control has max_bindings already or holds b.
bool add_binding(platform_settings& s, control_id c, const binding& b, bool sequel);
// Removes the binding at index (in bindings_of order); the [joystick] key's button removed, the
// next joystick button of the list takes its place. False for an index outside.
bool remove_binding(platform_settings& s, control_id c, int index, bool sequel);
void clear_bindings(platform_settings& s, control_id c, bool sequel);
// Every control back to the game's defaults, the [joystick] buttons 1, 2, 3, 4 and 7 included.
void restore_default_bindings(platform_settings& s, bool sequel);
// Loads the game's defaults unless loaded.
void load_default_bindings(platform_settings& s, bool sequel);

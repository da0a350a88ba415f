// The launcher: the program started without arguments shows a menu of the two games, starts the
// chosen one as a child run of the same executable and comes back when it ends.
#pragma once

#include "launcher/menu/launcher_state.h"

// The window's caption and the message boxes' caption.
inline constexpr const char launcher_title[] = "Vantorr Corvane Arcade RE";

// Start-up: log, settings, window, renderer, input, logos, music, stars, the window shown and the
// background update check. 0 when the menu can run; 1 after a message box when the window or the
// renderer cannot be made (what was made is released again).
int launcher_start(launcher_state& L);
// One pass of the menu loop: events, input, the selection, a started game or page or update, one
// frame. False when the loop ends.
bool launcher_frame(launcher_state& L);
// After the loop: music, renderer, joysticks, context, window and log released. Returns 0.
int launcher_end(launcher_state& L);

// The selection after newly pressed input bits: left and right move within the row, then down
// takes the bottom row and up the top row (up wins when both are new).
int menu_step(int selection, int pressed);

// The shared state of the background update check: it outlives every launcher of the process.
update_state& launcher_update_state();

// The entry: launcher_start, frames until the loop ends, launcher_end. The exit code.
int selector_main(int argc, char** argv);

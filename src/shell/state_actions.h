// What the run loop does with save states: the --state file at the start, the --save-state pass,
// and the player's F5 and F7 on the quick slot. Each logs what it did or why it refused, and a
// window shows it in the title; a refused load leaves the running game as it was.
#pragma once

#include <cstdint>

#include "shell/machine_api.h"
#include "shell/platform.h"

// The game name that state files carry and slot files are named by: "corvane" or "drv".
const char* state_game_name();

// Saves the machine's state to path. True on success.
bool save_state_file(const machine_api& m, const char* path, uint32_t pass);
// Loads path into the machine. True on success; on refusal the machine is untouched.
bool load_state_file(const machine_api& m, const char* path);

// The --save-state pass: saves once the machine has reached it. done is set once it was tried.
void save_state_when_due(const machine_api& m, const machine_stats& now, bool& done);

// A save or load the player asked for: slot n is <exe dir>sta/<game>-<n>.sta (F5 and F7 take 1).
void state_requested(const machine_api& m, const state_request& request, uint32_t pass);

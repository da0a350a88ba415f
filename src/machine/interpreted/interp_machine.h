// One machine on the interpreted board: the board, the session around it, the board kind's
// variant and hooks, and the CPUs' region lists. Each board kind's record extends it with the
// kind's own storage (its images and banks); every function of the loop and of the session takes
// it by reference, and the bus handlers find it through their region's context.
#pragma once

#include <array>
#include <cstdint>

#include "machine/board/pacing.h"
#include "machine/board/script.h"
#include "machine/interpreted/interp_board.h"
#include "shell/machine_api.h"

namespace interp {

// The machine interface's side of a run: its settings, error text, script, audio and pacing.
struct session {
  machine_config config;
  char error[machine_error_size];
  script_state script;
  std::array<script_name, script_name_count> names;
  bool audio_open;
  bool widescreen_built;  // the wide-screen setting the live ROM parts were built for
  pacing pace;
  const pass_input* input;  // a recording's or a playback's controls, or null
};

// The board's hooks: its I/O window's actions, the sequencing's engine and the script's effects.
// They are plain function pointers without context, so each board kind binds them to its one
// running machine (running_hooks in interp_hooks.h).
struct board_hooks {
  board_actions actions;
  board_engine engine;
  script_actions script;
};

struct machine {
  interp::board board;
  interp::session session;
  board_variant variant;  // the board kind's map and counting, bound at start
  board_hooks hooks;      // the board kind's hooks, bound at start
  // The CPUs' region lists (a region and the list's end), filled at start with this record as the
  // context of every region.
  bus_region main_reads[2];
  bus_region main_writes[2];
  bus_region sound_reads[2];
  bus_region sound_writes[2];
};

// The machine a bus handler serves.
inline machine& machine_of(const bus_region& region) { return *static_cast<machine*>(region.context); }

}  // namespace interp

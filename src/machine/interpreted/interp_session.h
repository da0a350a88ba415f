// The machine interface around the interpreted board, shared by the sequel machine and the 1983
// machine on interpreter cores: the common part of start, the paced run call, statistics, the
// script and stop. Each machine loads its own images and lays out its own memory first.
#pragma once

#include <array>
#include <cstdint>

#include "machine/board/pacing.h"
#include "machine/board/script.h"
#include "machine/interpreted/interp_board.h"
#include "shell/machine_api.h"

namespace interp {

struct session {
  machine_config config;
  char error[machine_error_size];
  script_state script;
  std::array<script_name, script_name_count> names;
  bool audio_open;
  bool widescreen_built;  // the wide-screen setting the live ROM parts were built for
  pacing pace;
};

extern session g_session;

// Clears the board (all of it, statistics included) and binds the variant; the machine then fills
// live memory before start_board.
void clear_board(const board_variant& variant);

// The rest of start: the two CPUs on their buses, the board's start wiring (board_start), power-on,
// pacing anchor cleared. widescreen: the setting the live ROM parts were built for. 0 on success,
// 1 with the message in g_session.error (the audio stream is closed again then).
int start_board(const machine_config& config, const uint8_t* avg_prom, const uint8_t* mathbox_prom, bool widescreen);

// One run call (wall-clock milliseconds): live input, target, wide-screen rebuild, the run loop,
// POKEY catch-up and audio.
void run(double now_ms);

// The statistics the two boards count alike (swi as counted by the loop; phase from RAM).
void fill_stats(machine_stats& out);

// NOVRAM store, NVRAM file, audio stream closed.
void stop();

// One pass: counted, then the script events due at the new pass are applied.
void count_pass();

}  // namespace interp

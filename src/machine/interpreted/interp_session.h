// The machine interface around the interpreted board, shared by the sequel machine and the 1983
// machine on interpreter cores: the common part of start, the paced run call, statistics, the
// script and stop, each on the machine it is given. Each machine loads its own images and lays
// out its own memory first.
#pragma once

#include <cstdint>

#include "machine/interpreted/interp_machine.h"
#include "shell/machine_api.h"

namespace interp {

// Clears the board (all of it, statistics included), binds the board kind's variant and hooks and
// fills the CPUs' region lists for m; the machine then fills live memory before start_board.
void clear_board(machine& m, const board_variant& variant, const board_hooks& hooks);

// The rest of start: the two CPUs on their buses, the board's start wiring (board_start), power-on,
// pacing anchor cleared. widescreen: the setting the live ROM parts were built for. 0 on success,
// 1 with the message in the session's error (the audio stream is closed again then).
int start_board(machine& m, const machine_config& config, const uint8_t* avg_prom, const uint8_t* mathbox_prom,
                bool widescreen);

// One run call (wall-clock milliseconds): live input, target, wide-screen rebuild, the run loop,
// POKEY catch-up and audio.
void run(machine& m, double now_ms);

// The statistics the two boards count alike (swi as counted by the loop; phase from RAM).
void fill_stats(machine& m, machine_stats& out);

// NOVRAM store, NVRAM file, audio stream closed.
void stop(machine& m);

// One pass: counted, then the script events due at the new pass are applied.
void count_pass(machine& m);

// What the script's events do beyond the latches (the script hooks, see running_hooks): a reset
// at the next main step, the end of the run, a byte poked into RAM at 0x4800-0x5FFF.
void request_reset(machine& m);
void end_run(machine& m);
void poke_ram(machine& m, uint32_t address, uint8_t value);

}  // namespace interp

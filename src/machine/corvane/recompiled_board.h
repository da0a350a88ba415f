// The 1983 board around a generated program: every piece of state the recompiled machine owns, in
// one record, and the board operations the machine's parts share. The two CPUs' registers are the
// generated code's fixed-address records (main_cpu, sound_cpu), beside it for speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "machine/board/board_devices.h"
#include "machine/board/pacing.h"
#include "machine/board/rom_set.h"
#include "machine/board/script.h"
#include "machine/board/sequence.h"
#include "machine/corvane/recompiled_machine.h"
#include "machine/recompiled/cpu_state.h"
#include "machine/recompiled/fiber.h"
#include "machine/recompiled/halt_report.h"
#include "shell/machine_api.h"
#include "shell/platform.h"

constexpr size_t cpu_stack_reserve = 256u << 20;
constexpr size_t sound_stack_reserve = 8u << 20;

struct recompiled_board {
  // input latches, chips and the latches between the boards; dev.sound_time is the cycle up to
  // which the sound board's devices have been brought
  board_devices dev;

  // the board's timing and counters (machine/board/sequence.h)
  board_sequence seq;

  uint64_t now;  // main CPU cycle count at the last catch-up
  uint64_t run_target;
  bool restart;  // the main CPU starts afresh before it runs again

  // the routines the fibers start, found in the routine tables at machine start
  const routine_entry* main_reset;
  const routine_entry* main_irq;
  const routine_entry* sound_reset;
  const routine_entry* sound_irq;

  // fibers
  fiber* cpu_fiber;
  fiber* sound_fiber;
  fiber* retired_sound_fiber;  // replaced while it ran; its successor frees it

  // the machine around the board (recompiled_machine.cpp): the program, the run's settings and
  // counters, the loaded images, pacing and the script
  const recompiled_program* program;
  machine_config config;
  machine_stats live;
  char error[machine_error_size];
  std::unique_ptr<rom_images> images;
  bool widescreen_applied;
  pacing pace;
  bool audio_open;
  bool reset_requested;
  bool halt_reported[2][2];  // [main, sound][cause]: the first halt of each kind is logged
  script_state script;
  const pass_input* input;  // a recording's or a playback's controls, or null
};

// The one running recompiled machine: generated code and the fibers reach it without a context
// (the runtime's hooks are plain functions), so it is process-wide.
extern recompiled_board g_board;

inline uint64_t vector_time() { return g_board.now * 8; }

// Main board (main_board.cpp): the I/O window 0x4300-0x47FF at the current cycle
uint8_t board_io_read(uint16_t addr);
void board_io_write(uint16_t addr, uint8_t value);
uint8_t board_bank_latch();

// Timing (timing.cpp)
// Power-on reset and the CPU fibers. 0 on success; 1 with the message in error when a fiber's
// stack cannot be reserved.
int timing_power_on(const uint8_t* avg_prom, char* error, size_t error_size);
void cpu_sync_main();
// The sound CPU up to the main CPU's time (from the CPU fiber only): before every main access
// that reaches the sound board, a reset and the end of a run, the only points where the main CPU
// or the host can see the sound board.
void sound_up_to_main();
void run_until(uint64_t target);
void recompiled_reset(reset_kind kind);  // a board reset at the current cycle

// Sound board (sound_board.cpp)
void sound_board_start(halt_hook halted);  // the runtime's hooks; halted is told where the program halts
void sound_cpu_restart(uint64_t t);        // fresh sound fiber at cycle t (null, logged, when none can be made)
void sound_port_reset();                   // main write to 0x46E0-0x46FF

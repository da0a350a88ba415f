// Fibers, the board sequencing on this engine (IRQ timer, watchdog, resets) and the catch-up of the
// whole machine.
#include <algorithm>
#include <cstdio>

#include "base/log.h"
#include "machine/corvane/recompiled_board.h"
#include "machine/corvane/recompiled_machine.h"
#include "machine/recompiled/runtime.h"
#include "machine/recompiled/sound_runtime.h"

namespace {

[[noreturn]] void cpu_fiber_body(void*) {
  for (;;) {
    g_board.main_reset->routine();
    fiber_switch(host_fiber());
  }
}

// Abandons the old CPU fiber (never the running one) and starts a fresh one at the reset routine.
// False, with no CPU fiber, when its stack cannot be reserved.
bool new_cpu_fiber() {
  fiber_delete(g_board.cpu_fiber);
  g_board.cpu_fiber = fiber_create(cpu_stack_reserve, cpu_fiber_body, nullptr);
  main_cpu.I = 1;
  main_cpu.unwind = 0;
  main_cpu.DP = 0;
  main_cpu.bank = 0;
  g_board.restart = false;
  if (!g_board.cpu_fiber) {
    LOG_ERROR_F("cannot reserve %zu MiB for the main CPU's stack", cpu_stack_reserve >> 20);
    return false;
  }
  return true;
}

// What only this engine does at a reset: the sound CPU is brought up to it and restarts on a fresh
// fiber at once, the main CPU on a fresh fiber before it runs again.
const board_engine engine{sound_up_to_main, nullptr, sound_cpu_restart, [] { g_board.restart = true; }};

}  // namespace

// Only from the CPU fiber, to which the sound fiber hands back: resets come there (a watchdog
// bite, a pass, a sound-reset write), except power-on, where both CPUs stand at 0. Between these
// points the sound CPU runs in long slices: nothing it does is seen earlier.
void sound_up_to_main() {
  if (sound_cpu.cycles < main_cpu.cycles && g_board.sound_fiber && fiber_current() == g_board.cpu_fiber)
    fiber_switch(g_board.sound_fiber);
}

int timing_power_on(const uint8_t* avg_prom, char* error, size_t error_size) {
  g_board.now = 0;
  board_power_on(g_board.dev, g_board.seq, engine, avg_prom, main_cpu.memory);
  if (!g_board.sound_fiber) {
    std::snprintf(error, error_size, "Cannot reserve %zu MiB of address space for the sound CPU's stack.",
                  sound_stack_reserve >> 20);
    return 1;
  }
  if (!new_cpu_fiber()) {
    std::snprintf(error, error_size, "Cannot reserve %zu MiB of address space for the main CPU's stack.",
                  cpu_stack_reserve >> 20);
    return 1;
  }
  return 0;
}

void recompiled_reset(reset_kind kind) { board_reset(g_board.dev, g_board.seq, engine, kind, g_board.now); }

void sound_port_reset() { board_sound_reset(g_board.dev, g_board.seq, engine, main_cpu.cycles); }

void run_until(uint64_t target) {
  g_board.run_target = target;
  while (main_cpu.cycles < target) {
    if ((g_board.restart || !g_board.cpu_fiber) && !new_cpu_fiber()) {
      recompiled_live_stats().quit = 1;  // nothing can run the main CPU any more: the run ends
      break;
    }
    main_cpu.deadline = std::min(g_board.seq.next_irq, g_board.run_target);
    fiber_switch(g_board.cpu_fiber);
  }
  g_board.now = main_cpu.cycles;
}

void cpu_sync_main() {
  for (;;) {
    g_board.now = main_cpu.cycles;
    if (watchdog_check(g_board.seq, g_board.now)) {
      recompiled_reset(reset_watchdog);
      fiber_switch(host_fiber());  // the host abandons this fiber
    }
    irq_timer(g_board.seq, g_board.now);
    avg_run(g_board.dev.avg, g_board.now * 8);
    if (g_board.seq.irq_pending && !main_cpu.I) {
      g_board.seq.irq_pending = false;
      irq_enter(irq_pushed_pc);
      continue;
    }
    break;
  }
  if (main_cpu.cycles >= g_board.run_target) {
    sound_up_to_main();
    fiber_switch(host_fiber());
  }
  main_cpu.deadline = std::min(g_board.seq.next_irq, g_board.run_target);
}

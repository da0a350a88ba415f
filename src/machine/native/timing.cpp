// Fibers, the periodic IRQ, the watchdog, board resets and the catch-up of the whole machine.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/native/native_board.h"
#include "machine/native/native_machine.h"
#include "machine/native/runtime.h"
#include "machine/native/sound_runtime.h"
#include "shell/log.h"

namespace {

// Switches between the host, main CPU and sound CPU fibers, with main_cpu.cycles as the master
// clock in g_board. run_until sets a target and enters the CPU fiber; there cpu_sync_main catches
// the other devices up and returns to the host once the target is reached. timing_power_on must
// run first. If the reset routine returns, this body yields to the host and calls it again on the
// next switch.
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

void common_reset() {
  std::memset(g_board.dev.output_latch, 0, sizeof g_board.dev.output_latch);
  g_board.dev.bank_latch = 0;
  mathbox_reset(g_board.dev.mathbox);
  g_board.irq_pending = false;
  sound_board_reset();
  // Without this, the time before the reset would count towards the next watchdog bite.
  g_board.watchdog_last = g_board.now;
}

}  // namespace

int timing_power_on(const uint8_t* avg_prom, char* error, size_t error_size) {
  for (pokey_state& p : g_board.dev.pokeys) pokey_reset(p);
  novram_reset(g_board.dev.novram);
  g_board.dev.adc = g_board.dev.pitch;
  g_board.dev.sound_time = 0;
  // Must precede common_reset, which copies now into watchdog_last.
  g_board.now = 0;
  g_board.next_irq = irq_period;
  mathbox_prng_control(g_board.dev.mathbox, 0, 0);
  avg_init(g_board.dev.avg, avg_prom, main_cpu.memory);
  ++g_board.reset_count[reset_power_on];
  common_reset();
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

void board_reset(reset_kind kind) {
  ++g_board.reset_count[kind];
  common_reset();
}

void run_until(uint64_t target) {
  g_board.run_target = target;
  // The fiber can come back early, for instance after a watchdog bite, so it is entered until the
  // target is met.
  while (main_cpu.cycles < target) {
    if ((g_board.restart || !g_board.cpu_fiber) && !new_cpu_fiber()) {
      native_live_stats().quit = 1;  // nothing can run the main CPU any more: the run ends
      break;
    }
    main_cpu.deadline = std::min(g_board.next_irq, g_board.run_target);
    fiber_switch(g_board.cpu_fiber);
  }
  g_board.now = main_cpu.cycles;
}

void cpu_sync_main() {
  for (;;) {
    g_board.now = main_cpu.cycles;
    if (g_board.now - g_board.watchdog_last > g_board.watchdog_limit) {
      ++g_board.watchdog_bites;
      board_reset(reset_watchdog);
      g_board.restart = true;
      fiber_switch(host_fiber());  // the host abandons this fiber
    }
    while (g_board.now >= g_board.next_irq) {
      if (g_board.irq_pending) ++g_board.irqs_lost;
      ++g_board.irqs;
      g_board.next_irq += irq_period;
      g_board.irq_pending = true;
    }
    avg_run(g_board.dev.avg, g_board.now * 8);
    if (sound_cpu.cycles < main_cpu.cycles && g_board.sound_fiber) fiber_switch(g_board.sound_fiber);
    if (g_board.irq_pending && !main_cpu.I) {
      g_board.irq_pending = false;
      irq_enter(irq_pushed_pc);
      // The handler used cycles, so clock, watchdog and devices are checked again.
      continue;
    }
    break;
  }
  if (main_cpu.cycles >= g_board.run_target) fiber_switch(host_fiber());
  // Computed after the switch, because the host may have set a new run_target meanwhile.
  main_cpu.deadline = std::min(g_board.next_irq, g_board.run_target);
}

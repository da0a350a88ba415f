// The sound board: the shared decoders on the sound CPU's bus at the fiber's cycle count, its sync
// hook (speech samples, RIOT timer and interrupts) and the sound program's restarts.
#include <algorithm>

#include "base/log.h"
#include "machine/corvane/recompiled_board.h"
#include "machine/recompiled/runtime.h"
#include "machine/recompiled/sound_runtime.h"

namespace {

[[noreturn]] void sound_fiber_body(void*) {
  // A fiber replaced while it ran (a restart of the sound program) is free to go now.
  fiber_delete(g_board.retired_sound_fiber);
  g_board.retired_sound_fiber = nullptr;
  for (;;) {
    g_board.sound_reset->routine();
    fiber_switch(g_board.cpu_fiber);
  }
}

fiber* new_sound_fiber() {
  fiber* f = fiber_create(sound_stack_reserve, sound_fiber_body, nullptr);
  if (!f) LOG_ERROR_F("cannot reserve %zu MiB for the sound CPU's stack", sound_stack_reserve >> 20);
  return f;
}

// An access may raise the interrupt line at once (an edge of a latch flag, an enable): the next
// instruction looks.
uint8_t sound_read(uint16_t addr) {
  sound_cpu.deadline = 0;
  return sound_io_read(g_board.dev, addr);
}
void sound_write(uint16_t addr, uint8_t value) {
  sound_cpu.deadline = 0;
  sound_io_write(g_board.dev, addr, value);
}

// The next cycle at which the sync hook has something to do: a speech sample, the RIOT timer's
// underflow, the main CPU's time. Anything else that can raise the interrupt line comes with a
// sync of its own (an access, a mask change, the main CPU's turn).
uint64_t next_sound_event() {
  uint64_t next = std::min(g_board.seq.next_speech, main_cpu.cycles);
  if (g_board.dev.riot.timer_state != 0) next = std::min(next, g_board.dev.riot.timer_target);
  return next;
}

void sound_sync_hook() {
  for (;;) {
    g_board.dev.sound_time = sound_cpu.cycles;
    speech_tick(g_board.dev, g_board.seq, g_board.dev.sound_time);
    riot_timer_poll(g_board.dev.riot, g_board.dev.sound_time);
    if (riot_irq(g_board.dev.riot) && !sound_cpu.I) {
      sound_irq_enter(g_board.sound_irq->routine);
      continue;
    }
    if (sound_cpu.cycles < main_cpu.cycles) break;
    // Caught up: the main CPU runs on, and may raise the interrupt (a latch write) before this
    // instruction runs; so the board is looked at again when control comes back.
    fiber_switch(g_board.cpu_fiber);
  }
  sound_cpu.deadline = next_sound_event();
}

// The sound program halted (an indirect call that reaches no routine start, an SWI): interrupts
// masked, the program starts over at RESET on a fresh fiber, so that a program that keeps
// halting does not pile up stack. This fiber is running and is freed by its successor.
void sound_restart_at_reset() {
  sound_cpu.I = 1;
  sound_cpu.unwind = 0;
  fiber* fresh = new_sound_fiber();
  if (!fresh) {
    // No stack for a new start: the sound CPU stays halted until the next board reset.
    for (;;) {
      sound_cpu.cycles += 3;
      sound_board.sync();
    }
  }
  g_board.retired_sound_fiber = g_board.sound_fiber;
  g_board.sound_fiber = fresh;
  fiber_switch(fresh);  // never comes back: this fiber is deleted
}

}  // namespace

void sound_board_start(halt_hook halted) {
  sound_board = {sound_read, sound_write, sound_sync_hook, sound_restart_at_reset, halted};
}

void sound_cpu_restart(uint64_t t) {
  fiber_delete(g_board.sound_fiber);
  g_board.sound_fiber = new_sound_fiber();
  sound_cpu.cycles = t;
  sound_cpu.I = 1;
  sound_cpu.unwind = 0;
  sound_cpu.DP = 0;
  sound_cpu.deadline = 0;
}

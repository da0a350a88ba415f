// Runtime operations of the sound CPU.
#include "machine/recompiled/sound_runtime.h"

#include "machine/recompiled/interrupt_frame.h"
#include "machine/recompiled/runtime.h"

// Memory, I/O, calls and interrupts of the sound CPU work on the global sound_cpu, with addresses
// cut to 15 bits where they are used, so both mirror halves reach the same cells. RAM and ROM are
// served from memory without a sync; other accesses run sound_sync and then a sound_board hook.
// Calls search sound_routines, and a miss is reported to the board before the program restarts.
cpu_state sound_cpu;
sound_board_hooks sound_board;
routine_table sound_routines;

uint16_t sound_io_read16(uint16_t addr) {
  sound_sync();
  const uint8_t high = sound_board.io_read(addr & 0x7FFF);
  // The mask follows the increment, so the byte after 0x7FFF is read from 0x0000.
  const uint8_t low = sound_board.io_read(static_cast<uint16_t>(addr + 1) & 0x7FFF);
  return static_cast<uint16_t>(high << 8 | low);
}

void sound_io_write16(uint16_t addr, uint16_t value) {
  sound_sync();
  sound_board.io_write(addr & 0x7FFF, static_cast<uint8_t>(value >> 8));
  sound_board.io_write(static_cast<uint16_t>(addr + 1) & 0x7FFF, static_cast<uint8_t>(value));
}

void sound_daa() { daa_on(sound_cpu); }

void sound_trap_halt(uint16_t pc) {
  if (sound_board.halted) sound_board.halted(halt_cause::swi, pc & 0x7FFF, 0);
  for (;;) sound_board.restart();
}

void sound_bad_target(uint16_t addr, uint8_t /*bank*/) {
  if (sound_board.halted) sound_board.halted(halt_cause::bad_target, addr & 0x7FFF, 0);
  for (;;) sound_board.restart();
}

uint16_t sound_mem_read16(uint16_t addr) {
  const uint16_t next = static_cast<uint16_t>(addr + 1);
  if (!sound_plain(addr)) return sound_io_read16(addr);
  const uint8_t high = sound_cpu.memory[addr & 0x7FFF];
  return static_cast<uint16_t>(high << 8 | sound_mem_read8(next));
}

void sound_mem_write16(uint16_t addr, uint16_t value) {
  const uint16_t next = static_cast<uint16_t>(addr + 1);
  if (!sound_plain(addr)) {
    sound_io_write16(addr, value);
    return;
  }
  // A high byte aimed at ROM is dropped. The low byte is decoded separately because the next
  // address may lie in another region: 0x107F is RAM, 0x1080 is I/O and syncs.
  if (sound_ram(addr)) sound_cpu.memory[addr & 0x7FFF] = static_cast<uint8_t>(value >> 8);
  sound_mem_write8(next, static_cast<uint8_t>(value));
}

const routine_entry* sound_find_routine(uint16_t addr) { return find_routine_in(sound_routines, addr & 0x7FFF, 0); }

void sound_call_address(uint16_t addr) {
  if (const routine_entry* r = sound_find_routine(addr)) {
    r->routine();
    return;
  }
  sound_bad_target(addr, 0);
}

void sound_irq_enter(void (*irq_routine)()) {
  push_interrupt_frame(sound_cpu, sound_idle_pc, 0x7FFF);
  sound_cpu.cycles += 19;
  sound_cpu.I = 1;
  irq_routine();
  pull_interrupt_frame(sound_cpu, 0x7FFF);
}

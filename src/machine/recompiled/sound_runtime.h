// Runtime operations that generated sound-CPU code calls. The sound CPU sees 15 address bits
// (0x8000-0xFFFF mirror 0x0000-0x7FFF); RAM (0x1000-0x107F, 0x2000-0x27FF) and ROM
// (0x4000-0x7FFF) are plain memory, everything else is the board's I/O decode, reached after
// the sync hook. Its deadline is held at 0, so every check point syncs.
#pragma once

#include <cstdint>

#include "machine/recompiled/cpu_state.h"
#include "machine/recompiled/halt_report.h"
#include "machine/recompiled/routine_table.h"

struct sound_board_hooks {
  uint8_t (*io_read)(uint16_t addr);  // I/O decode (15-bit address)
  void (*io_write)(uint16_t addr, uint8_t value);
  void (*sync)();              // speech, RIOT, interrupts, hand-back
  void (*restart)();           // the program halted: I = 1, RESET; never returns
  halt_hook halted = nullptr;  // told where the program halted (may be null)
};

extern cpu_state sound_cpu;
extern sound_board_hooks sound_board;
extern routine_table sound_routines;

constexpr uint16_t sound_idle_pc = 0x7D4C;  // pushed as the return address of every interrupt

// RAM and ROM: served straight from memory.
inline bool sound_plain(uint16_t addr) {
  const uint16_t a = addr & 0x7FFF;
  return (a >= 0x1000 && a <= 0x107F) || (a >= 0x2000 && a <= 0x27FF) || a >= 0x4000;
}
inline bool sound_ram(uint16_t addr) {
  const uint16_t a = addr & 0x7FFF;
  return (a >= 0x1000 && a <= 0x107F) || (a >= 0x2000 && a <= 0x27FF);
}

inline void sound_sync() { sound_board.sync(); }
inline void sound_deadline_hook(uint16_t /*pc*/) { sound_sync(); }

inline uint8_t sound_io_read8(uint16_t addr) {
  sound_sync();
  return sound_board.io_read(addr & 0x7FFF);
}
inline void sound_io_write8(uint16_t addr, uint8_t value) {
  sound_sync();
  sound_board.io_write(addr & 0x7FFF, value);
}

inline uint8_t sound_mem_read8(uint16_t addr) {
  return sound_plain(addr) ? sound_cpu.memory[addr & 0x7FFF] : sound_io_read8(addr);
}
inline void sound_mem_write8(uint16_t addr, uint8_t value) {
  if (sound_ram(addr)) sound_cpu.memory[addr & 0x7FFF] = value;
  else if (!sound_plain(addr)) sound_io_write8(addr, value);
}

// 16-bit accesses through the I/O decode: one sync, high byte at addr, low byte at addr + 1.
uint16_t sound_io_read16(uint16_t addr);
void sound_io_write16(uint16_t addr, uint16_t value);

uint16_t sound_mem_read16(uint16_t addr);
void sound_mem_write16(uint16_t addr, uint16_t value);

// ANDCC clearing I: clear, then sync (a pending interrupt is taken at once).
inline void sound_unmask_irq() {
  sound_cpu.I = 0;
  sound_sync();
}
// ORCC setting I: sync, then set.
inline void sound_mask_irq() {
  sound_sync();
  sound_cpu.I = 1;
}

const routine_entry* sound_find_routine(uint16_t addr);
// An indirect call: the routine at addr, or (no routine starts there) sound_bad_target.
void sound_call_address(uint16_t addr);

void sound_daa();

// The sound program ran into an SWI or a transfer without a routine: the board is told where,
// then interrupts are masked and the program starts over at RESET.
[[noreturn]] void sound_trap_halt(uint16_t pc);
[[noreturn]] void sound_bad_target(uint16_t addr, uint8_t bank);

// Interrupt entry: frame with pc 0x7D4C, 19 cycles, I set, the IRQ routine, frame pulled back.
void sound_irq_enter(void (*irq_routine)());

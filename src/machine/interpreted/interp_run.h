// The interpreted board's run loop, its resets and catch-ups, the main CPU's shared map below
// 0x6000 and the sound CPU's bus, all on the machine they are given.
#pragma once

#include <cstdint>

#include "machine/interpreted/interp_machine.h"

namespace interp {

// The sound CPU's bus, the same on both boards: its region lists, served for m.
void fill_sound_bus(machine& m);
// Its plain RAM and ROM pages, taken directly by the core (cpu6809_direct_reads).
void sound_direct_pages(machine& m);

// Runs the sound CPU until its count reaches the main CPU's. The loop does this lazily: before the
// main board touches the sound board (the latches between them, a sound reset, a machine reset,
// script events, which may change the sound-test switch) and at the end of a run call. The sound
// board then meets the main board exactly where a catch-up after every main instruction would
// have it, without the two cores taking turns at every instruction.
void sound_catch_up(machine& m);
// Whether the catch-up runs the sound program's idle loops by whole iterations (the same cycles,
// the same state); off steps every instruction, for tests that compare the two.
extern bool sound_idle_skip;

// Main-CPU I/O at the current main cycle (vector clock = main_cycles x 8). The accesses that reach
// the sound board, which first runs up to now, are out of line: the bus handlers' other paths then
// keep nothing across a call.
uint8_t main_io_read_sound_board(machine& m, uint16_t addr);
void main_io_write_sound_board(machine& m, uint16_t addr, uint8_t value);
inline uint8_t main_io_read(machine& m, uint16_t addr) {
  if (io_window_reaches_sound_board(addr, false)) return main_io_read_sound_board(m, addr);
  return io_window_read(m.board.dev, addr, m.board.main_cycles * 8);
}
inline void main_io_write(machine& m, uint16_t addr, uint8_t value) {
  if (io_window_reaches_sound_board(addr, true)) return main_io_write_sound_board(m, addr, value);
  io_window_write(m.board.dev, m.hooks.actions, addr, value, m.board.main_cycles * 8);
}

// Brings the vector generator up to the current main cycle. The loop does this lazily: before
// anything that changes what the generator reads (a write to vector RAM, a ROM rebuild) and at
// the end of a run call; its ports run it themselves. The pictures are those of running it at
// every step, without a call per instruction.
inline void vector_catch_up(machine& m) {
  const uint64_t t = m.board.main_cycles * 8;
  if (m.board.dev.avg.clock < t) avg_run(m.board.dev.avg, t);
}

// The part of the main CPU's map both boards share, below 0x6000: RAM (vector RAM writes first
// bring the generator up to now), the vector ROM, the I/O window. Writes to ROM are dropped.
inline uint8_t main_low_read(machine& m, uint32_t addr) {
  return addr >= 0x4000 && addr < 0x4800 ? main_io_read(m, static_cast<uint16_t>(addr)) : m.board.main_mem[addr];
}
// A write to vector RAM (below 0x3000), out of line like the sound board's accesses: the generator
// reads vector RAM as it was until now, so it is brought up to now first.
void vector_ram_write(machine& m, uint32_t addr, uint8_t value);
inline void main_low_write(machine& m, uint32_t addr, uint8_t value) {
  if (addr < 0x3000) {
    vector_ram_write(m, addr, value);
  } else if (addr >= 0x4800) {
    m.board.main_mem[addr] = value;
  } else if (addr >= 0x4000) {
    main_io_write(m, static_cast<uint16_t>(addr), value);
  }
}

// Power-on: RAM cleared, clocks to 0, chips initialised again, then a machine reset.
void power_on(machine& m, const uint8_t* avg_prom);
// Machine reset of the given kind at the current main cycle.
void machine_reset(machine& m, reset_kind kind);
// Sound reset written by the main CPU (0x46E0-0x46FF).
void sound_reset(machine& m);

// Steps both CPUs until main_cycles reaches target (whole main instructions).
void run_to(machine& m, uint64_t target);

// What the board's hooks do (see running_hooks): the I/O window's actions,
void watchdog_kick(machine& m);
void irq_acknowledge(machine& m);
void picture_handed(machine& m, int lines);
// and the engine's part of the board's resets: the board kind's own part, both cores restarted.
void variant_reset(machine& m);
void restart_sound(machine& m, uint64_t t);
void restart_main(machine& m);

}  // namespace interp

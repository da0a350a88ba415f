// The interpreted board: both CPUs on 6809 interpreter cores, stepped instruction by instruction
// in one loop, around the 1983 board's devices. The sequel board and the 1983 board run on it;
// they differ only in the main CPU's memory map (their own bus handlers), in how passes are
// counted and in their wide-screen patches (board_variant).
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/board/board_devices.h"
#include "machine/board/sequence.h"
#include "machine/cpu6809/cpu6809.h"
#include "shell/machine_api.h"

namespace interp {

// What differs between the boards on this loop.
struct board_variant {
  const bus_region* main_reads;           // the main CPU's single read region (0x0000-0xFFFF)
  const bus_region* main_writes;          // and its single write region
  void (*direct_pages)(cpu6809& main);    // the main CPU's plain RAM and ROM pages (cpu6809_direct_reads)
  void (*machine_reset)();                // the board's own part of every machine reset
  void (*rebuild_widescreen)(bool wide);  // the ROM parts of live memory, patched when wide
  // Reads a main-CPU byte without side effects (instruction peeks for the statistics).
  uint8_t (*peek_main)(uint16_t addr);
  bool passes_are_pictures;  // sequel: one pass per picture; 1983: passes at frame_address
  uint16_t frame_address;    // 1983: the per-pass point of the main program (bank 0)
  bool count_swi;            // 1983: count SWI, SWI2, SWI3 executed by the main CPU
};

// Everything the loop runs on. Plain data: cleared as a whole when a machine starts.
struct board {
  board_devices dev;
  cpu6809 main_cpu;            // CPU number 0
  cpu6809 sound_cpu;           // CPU number 1
  uint8_t main_mem[0x10000];   // main image: RAM, vector ROM, the primary program set
  uint8_t sound_mem[0x10000];  // sound image: RAM at 0x1000-0x107F and 0x2000-0x27FF, ROM above 0x4000

  // timing, in cycles of the shared 1.512 MHz clock
  uint64_t main_cycles;
  uint64_t sound_cycles;
  board_sequence seq;  // IRQ timer, watchdog, speech tick and the board's counters
  bool reset_request;  // a script reset, performed by the next main step

  machine_stats live;  // passes, pictures, vectors and quit are kept here as they happen

  const board_variant* variant;
};

extern board g_board;

// The sound CPU's bus, the same on both boards.
extern const bus_region sound_reads[];
extern const bus_region sound_writes[];
// Its plain RAM and ROM pages, taken directly by the core (cpu6809_direct_reads).
void sound_direct_pages(cpu6809& sound);

// Board actions of the main I/O window writes (watchdog, IRQ acknowledge, sound reset, pictures).
extern const board_actions actions;

// Runs the sound CPU until its count reaches the main CPU's. The loop does this lazily: before the
// main board touches the sound board (the latches between them, a sound reset, a machine reset,
// script events, which may change the sound-test switch) and at the end of a run call. The sound
// board then meets the main board exactly where a catch-up after every main instruction would
// have it, without the two cores taking turns at every instruction.
void sound_catch_up();

// Main-CPU I/O at the current main cycle (vector clock = main_cycles x 8).
inline uint8_t main_io_read(uint16_t addr) {
  if (io_window_reaches_sound_board(addr, false)) sound_catch_up();
  return io_window_read(g_board.dev, addr, g_board.main_cycles * 8);
}
inline void main_io_write(uint16_t addr, uint8_t value) {
  if (io_window_reaches_sound_board(addr, true)) sound_catch_up();
  io_window_write(g_board.dev, actions, addr, value, g_board.main_cycles * 8);
}

// Brings the vector generator up to the current main cycle. The loop does this lazily: before
// anything that changes what the generator reads (a write to vector RAM, a ROM rebuild) and at
// the end of a run call; its ports run it themselves. The pictures are those of running it at
// every step, without a call per instruction.
inline void vector_catch_up() {
  const uint64_t t = g_board.main_cycles * 8;
  if (g_board.dev.avg.clock < t) avg_run(g_board.dev.avg, t);
}

// The part of the main CPU's map both boards share, below 0x6000: RAM (vector RAM writes first
// bring the generator up to now), the vector ROM, the I/O window. Writes to ROM are dropped.
inline uint8_t main_low_read(uint32_t addr) {
  return addr >= 0x4000 && addr < 0x4800 ? main_io_read(static_cast<uint16_t>(addr)) : g_board.main_mem[addr];
}
inline void main_low_write(uint32_t addr, uint8_t value) {
  if (addr < 0x3000) {
    vector_catch_up();  // the generator reads vector RAM as it was until now
    g_board.main_mem[addr] = value;
  } else if (addr >= 0x4800) {
    g_board.main_mem[addr] = value;
  } else if (addr >= 0x4000) {
    main_io_write(static_cast<uint16_t>(addr), value);
  }
}

// Power-on: RAM cleared, clocks to 0, chips initialised again, then a machine reset.
void power_on(const uint8_t* avg_prom);
// Machine reset of the given kind at the current main cycle.
void machine_reset(reset_kind kind);
// Sound reset written by the main CPU (0x46E0-0x46FF).
void sound_reset();

// Steps both CPUs until main_cycles reaches target (whole main instructions).
void run_to(uint64_t target);

}  // namespace interp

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

struct machine;

// What differs between the boards on this loop. Each callback gets the machine it runs for; the
// board's own storage is the rest of that machine's record.
struct board_variant {
  bus_read_handler main_read;                         // the main CPU's single read region (0x0000-0xFFFF)
  bus_write_handler main_write;                       // and its single write region
  void (*direct_pages)(machine& m);                   // the main CPU's plain RAM and ROM pages (cpu6809_direct_reads)
  void (*machine_reset)(machine& m);                  // the board's own part of every machine reset
  void (*rebuild_widescreen)(machine& m, bool wide);  // the ROM parts of live memory, patched when wide
  // Reads a main-CPU byte without side effects (instruction peeks for the statistics).
  uint8_t (*peek_main)(machine& m, uint16_t addr);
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
  // Accesses the sound CPU made through its bus handlers (I/O, the RAM beside the RIOT). Only its
  // changes within one catch-up are looked at: a save state need not keep it.
  uint64_t sound_bus_calls;
  uint64_t sound_idle_cycles;  // diagnostics: cycles the sound CPU spent in idle loops run whole

  machine_stats live;  // passes, pictures, vectors and quit are kept here as they happen
};

}  // namespace interp

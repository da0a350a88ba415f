// Differential runs: one 6809 program on the interpreter (the reference) and as generated
// routines, over the same main-board memory map and the same small test board, from the same
// start state until the program reaches its end (the SWI it stops at).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/recompiled/routine_table.h"

// A generated program, as the registry lists it.
struct diff_program {
  const char* name;
  const routine_table* routines;
  native_routine reset;
  native_routine irq;      // null: no IRQ routine
  const char* image_path;  // 64 KiB image
  const char* bank1_path;  // 64 KiB image whose $6000-$7FFF is the second bank, or ""
  bool exact_flags;        // generated with every sync point reading all flags
};
extern const diff_program diff_programs[];
extern const int diff_program_count;

// One access to the test board's I/O window.
struct io_event {
  uint64_t cycle;  // time of the instruction that made it
  uint16_t addr;
  uint8_t value;
  bool write;
  bool in_irq;  // made by the IRQ routine (its cycles are compared only outside)
  bool operator==(const io_event&) const = default;
};

struct diff_state {
  uint8_t a = 0, b = 0, dp = 0;
  uint16_t x = 0, y = 0, u = 0, s = 0;
  uint8_t n = 0, z = 0, v = 0, c = 0, h = 0, i = 0;
  uint64_t cycles = 0;
  std::vector<uint8_t> memory;     // 0x12000 bytes, laid out like cpu_state::memory
  std::vector<uint8_t> unchecked;  // per byte: 1 return address (interpreter only), 2 IRQ-frame CC
  std::vector<io_event> io;
  int irqs = 0;
  bool v_from_daa = false;  // the last instruction to write V was a DAA (V not compared)
  bool ended = false;       // reached the SWI
  std::string failure;      // why the run stopped otherwise
};

// Loads the program's images; empty string on success.
std::string load_program_images(const diff_program& p, std::vector<uint8_t>& image, std::vector<uint8_t>& bank1);

// Cycles between the deadlines the recompiled run sets (each check past one runs the sync).
extern uint64_t diff_check_interval;

diff_state run_interpreter(const diff_program& p, uint64_t cycle_limit);
diff_state run_recompiled(const diff_program& p, uint64_t cycle_limit);

// Every difference, as readable lines. The final flags and IRQ-frame CC bytes count only for
// exact-flag programs.
std::vector<std::string> compare_states(const diff_state& interp, const diff_state& recompiled, bool exact_flags);

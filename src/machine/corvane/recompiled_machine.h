// The 1983 machine behind the shell's machine interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/recompiled/routine_table.h"
#include "shell/machine_api.h"

// What one generated program tells the machine about itself (its generated header exports each
// of these): the routine table, the routines the machine starts, and the fingerprint of the
// images the code was made from with the function that forms the same hash over loaded images.
struct generated_program {
  const char* name;  // the generated code's namespace, for messages
  routine_table routines;
  uint16_t reset_address;  // the reset routine's row (bank 0)
  bool has_irq;
  uint16_t irq_address;  // the IRQ routine's row (bank 0), when has_irq
  uint64_t fingerprint;
  uint64_t (*image_fingerprint)(const uint8_t* image, const uint8_t* second_bank);
};

// What the generated code of one ROM set brings: the two programs and the identification table
// of the set's archive members.
struct recompiled_program {
  generated_program main;
  generated_program sound;
  const char* rom_table_text;
};

// Whether the ROM set in romdir is the one the program was generated from, loaded as start loads
// it: same; differs (why says how); unloadable (why holds the loader's message, which start
// would report).
enum class rom_set_match { same, differs, unloadable };
rom_set_match recompiled_rom_set_match(const recompiled_program& program, const char* romdir, int rev, char* why,
                                       size_t why_size);

// The machine interface over the given generated program.
const machine_api* recompiled_machine(const recompiled_program& program);

// The live statistics record (updated in place by the picture hand-over and the pass callback).
machine_stats& recompiled_live_stats();

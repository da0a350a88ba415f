// The 1983 machine behind the shell's machine interface.
#pragma once

#include <cstdint>

#include "machine/native/routine_table.h"
#include "shell/machine_api.h"

// What the generated code of one ROM set brings: the two routine tables, the identification
// table of the set's archive members, and the fingerprint of the program it was made from.
struct native_program {
  routine_table main;
  routine_table sound;
  const char* rom_table_text;
  uint64_t fingerprint;
};

// The machine interface over the given generated program.
const machine_api* native_machine(const native_program& program);

// The live statistics record (updated in place by the picture hand-over and the pass callback).
machine_stats& native_live_stats();

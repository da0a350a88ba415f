// The 1983 board on two interpreted 6809 cores, for ROM sets the build carries no recompiled
// program for.
#pragma once

#include <cstdint>

#include "shell/machine_api.h"

namespace interp {
struct machine;
}

// The 1983 board on the interpreted cores ("Corvane ROMs on 6809 cores").
struct corvane_interp_setup {
  const char* builtin_rom_table;  // the 1983 identification table the build carries (may be empty: loose files)
  uint16_t frame_address;         // main-program address (bank 0) of the per-pass point, 0x602F for our programs
  // The 1983 program descriptions the build carries (texts): the wide screen takes the variants of
  // the first one whose variants all match the running set, beside the patch table.
  const char* const* descriptions = nullptr;
  int description_count = 0;
};
const machine_api* corvane_interp_machine(const corvane_interp_setup& setup);

// The machine that interface drives (its board and session), for the board's hooks and for tests
// that look inside it.
interp::machine& corvane_interp_running();

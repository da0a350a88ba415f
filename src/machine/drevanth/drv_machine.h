// The sequel board's machine, on two interpreted 6809 cores.
#pragma once

#include "shell/machine_api.h"

namespace interp {
struct machine;
}

// The sequel board on two interpreted 6809 cores ("DRV ROMs on 6809 cores"). builtin_rom_table: the identification
// table text the build carries (the demo set's).
const machine_api* drv_machine(const char* builtin_rom_table);

// The machine that interface drives (its board and session), for the board's hooks and for tests
// that look inside it.
interp::machine& drv_running();

// The sequel board's machine, on two interpreted 6809 cores.
#pragma once

#include "shell/machine_api.h"

// The sequel board on two interpreted 6809 cores ("DRV ROMs on 6809 cores"). builtin_rom_table: the identification
// table text the build carries (the demo set's).
const machine_api* drv_machine(const char* builtin_rom_table);

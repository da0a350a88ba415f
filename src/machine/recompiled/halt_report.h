// What a recompiled CPU reports when its program ends in a halt, and the line the machine logs
// about it, so that the owner of a ROM set whose program reaches code its description lacks
// learns where.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/recompiled/cpu_state.h"
#include "machine/recompiled/routine_table.h"

enum class halt_cause : uint8_t {
  swi,         // an SWI, or code the generator found no way to reach
  bad_target,  // a transfer to an address that has no row in the routine table
};

// Called by the runtime as a CPU halts: for swi, address is the SWI's own address (0 when
// unknown); for bad_target, the address without a routine. bank is the bank the address was
// looked up in.
using halt_hook = void (*)(halt_cause cause, uint16_t address, uint8_t bank);

// The row of table at or below (bank, address) in the same bank: the routine an address lies
// in, or the one an owner would look at first for an address without a row. Null when none.
const routine_entry* routine_at_or_below(const routine_table& table, uint16_t address, uint8_t bank);

// One line: the cause, the address and bank, the routine at or below it with the offset, and
// the registers. Returns out.
const char* describe_halt(char* out, size_t size, halt_cause cause, uint16_t address, uint8_t bank, const cpu_state& c,
                          const routine_table& table);

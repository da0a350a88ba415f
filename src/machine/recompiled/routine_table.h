// A CPU's routine table: one row per routine entry of a generated program, which the runtime
// searches for indirect transfers and the machine for its reset and interrupt routines.
#pragma once

#include <cstddef>
#include <cstdint>

using native_routine = void (*)();

// Flag bits of routine_entry::flags_out.
enum : uint8_t { flag_out_c = 1, flag_out_v = 2, flag_out_z = 4, flag_out_n = 8, flag_out_all = 15 };

struct routine_entry {
  uint16_t address;   // 6809 address of the routine's first instruction
  uint8_t bank;       // 1 for a routine in the second bank of 0x6000-0x7FFF
  uint8_t flags_out;  // flags callers may read after the return (C V Z N in bits 0-3)
  native_routine routine;
  const char* label;  // name in the ROM program, or L/K + four hex digits
};

// A CPU's routine table: rows sorted ascending by (bank, address), no duplicate key.
struct routine_table {
  const routine_entry* rows;
  size_t count;
};

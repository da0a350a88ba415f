// The state of one recompiled 6809 CPU and a row of its routine table. Generated routines work
// directly on these fields; there is no program counter (the position in the program is the
// position in native code).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

constexpr uint32_t memory_image_size = 0x12000;  // 64 KiB + the second bank of 0x6000-0x7FFF
constexpr uint32_t second_bank_offset = 0xA000;  // 0x6000 + offset = index 0x10000

struct cpu_state {
  uint8_t memory[memory_image_size];  // big-endian 6809 image; 0x10000-0x11FFF: second bank
  uint8_t bank;                       // 1: reads of 0x6000-0x7FFF go to the second bank
  uint8_t B;                          // accumulator B, low half of D (B first: D is one access)
  uint8_t A;                          // accumulator A, high half of D
  uint16_t X, Y;                      // index registers
  uint16_t U;                         // user stack pointer
  uint16_t S;                         // hardware stack pointer
  uint8_t DP;                         // direct page
  uint8_t N, Z, V, C, H, I;           // condition flags, each 0 or 1
  uint8_t unwind;                     // non-local return in progress (see call sites)
  uint64_t cycles;                    // cycles executed since the machine started
  uint64_t deadline;                  // a check at or after this count hands control to the host
};
static_assert(offsetof(cpu_state, A) == offsetof(cpu_state, B) + 1);

// D as one little-endian host access over B (low) and A (high).
inline uint16_t get_d(const cpu_state& c) {
  uint16_t d;
  std::memcpy(&d, &c.B, 2);
  return d;
}
inline void set_d(cpu_state& c, uint16_t d) { std::memcpy(&c.B, &d, 2); }

// Packed condition codes as pushed on interrupt entry: E F H I N Z V C from bit 7 down.
inline uint8_t pack_cc(const cpu_state& c) {
  return static_cast<uint8_t>(0x80 | c.H << 5 | c.I << 4 | c.N << 3 | c.Z << 2 | c.V << 1 | c.C);
}
// Takes C V Z N I H from bits 0-5; E and F are not kept.
inline void unpack_cc(cpu_state& c, uint8_t cc) {
  c.C = cc & 1;
  c.V = cc >> 1 & 1;
  c.Z = cc >> 2 & 1;
  c.N = cc >> 3 & 1;
  c.I = cc >> 4 & 1;
  c.H = cc >> 5 & 1;
}

// The twelve-byte interrupt frame on the S stack in the 6809's order: pc, U, Y, X (low byte
// pushed first), DP, B, A, packed CC. mask reduces stack addresses to the CPU's address space.
inline void push_interrupt_frame(cpu_state& c, uint16_t pc, uint16_t mask) {
  auto push = [&c, mask](uint8_t v) {
    c.S = static_cast<uint16_t>(c.S - 1);
    c.memory[c.S & mask] = v;
  };
  for (const uint16_t word : {pc, c.U, c.Y, c.X}) {
    push(static_cast<uint8_t>(word));
    push(static_cast<uint8_t>(word >> 8));
  }
  push(c.DP);
  push(c.B);
  push(c.A);
  push(pack_cc(c));
}

// Pulls the frame back (RTI): CC, A, B, DP, X, Y, U; the pushed pc is skipped.
inline void pull_interrupt_frame(cpu_state& c, uint16_t mask) {
  auto pull = [&c, mask]() {
    const uint8_t v = c.memory[c.S & mask];
    c.S = static_cast<uint16_t>(c.S + 1);
    return v;
  };
  auto pull16 = [&pull]() {
    const uint8_t high = pull();
    return static_cast<uint16_t>(high << 8 | pull());
  };
  unpack_cc(c, pull());
  c.A = pull();
  c.B = pull();
  c.DP = pull();
  c.X = pull16();
  c.Y = pull16();
  c.U = pull16();
  c.S = static_cast<uint16_t>(c.S + 2);
}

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

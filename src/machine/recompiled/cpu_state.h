// The register layout of one recompiled 6809 CPU: the record generated routines work on
// directly, shared by the runtime and the generated code. There is no program counter (the
// position in the program is the position in native code).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

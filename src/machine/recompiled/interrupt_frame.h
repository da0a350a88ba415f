// The interrupt frame of a recompiled CPU on its S stack: what the runtime's interrupt entry
// pushes and what RTI pulls back.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "machine/recompiled/cpu_state.h"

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

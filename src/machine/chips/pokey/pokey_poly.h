// POKEY polynomial counters: one step, and jumps along their cycles for the bulk advance.
#pragma once

#include <cstdint>

struct pokey_state;

namespace pokey_detail {

struct poly_regs {
  uint8_t a, b, c;  // poly_a, poly_b, poly_c
  uint8_t p4, p5;
};

// One clock of all polynomial counters. h = held, n = nine-bit mode, n_prev = nine-bit mode on
// the cycle before (all as latched at the end of the previous cycle).
constexpr poly_regs next_poly(const poly_regs& r, bool h, bool n, bool n_prev) {
  const unsigned f = (~(r.a ^ (r.a >> 5))) & 1u;
  poly_regs o{};
  o.a = static_cast<uint8_t>((r.a >> 1) | ((!(r.c != 0 || h)) ? 0x80 : 0));
  o.b = static_cast<uint8_t>((r.b >> 1) | (f << 7));
  o.c = static_cast<uint8_t>(((n && !f) ? 4 : 0) | ((n && !n_prev) ? 2 : 0) | (!((r.b & 1) || n) ? 1 : 0));
  o.p4 =
      static_cast<uint8_t>(((r.p4 >> 1) & 3) | (!(((r.p4 >> 3) & 1) || h) ? 4 : 0) | (((r.p4 ^ (r.p4 >> 1)) & 1) << 3));
  o.p5 =
      static_cast<uint8_t>(((r.p5 >> 1) & 7) | (!(((r.p5 >> 4) & 1) || h) ? 8 : 0) | (((r.p5 ^ (r.p5 >> 2)) & 1) << 4));
  return o;
}

// The counters with their output histories and the latches of hold and nine-bit mode, as one
// value that can be copied and run ahead without touching the chip.
struct poly_counters {
  poly_regs r;
  bool hold, nine_bit, nine_bit_prev;
  uint8_t hist4, hist5, hist17;
};

poly_counters load_poly(const pokey_state& s);
void store_poly(pokey_state& s, const poly_counters& p);

// One cycle of the counters, their output histories and the latches, which follow `running`
// and `nine` (AUDCTL bit 7).
void step_poly(poly_counters& p, bool running, bool nine);
void step_poly(pokey_state& s);

// Latches that make every further cycle follow the same rule.
inline bool steady(const poly_counters& p, bool running, bool nine) {
  return p.hold == !running && p.nine_bit == nine && p.nine_bit_prev == nine;
}

// Advances the counters and histories by `cycles` cycles, exactly as that many step_poly calls.
void advance_poly(poly_counters& p, bool running, bool nine, uint64_t cycles);
void advance_poly(pokey_state& s, uint64_t cycles);

// Places of the counters on their cycles in steady running mode (the 4-bit and 5-bit ones,
// and the 17-bit one or, with `nine`, the 9-bit one), -1 for a state off its cycle (a lock-up
// state); and the history byte a counter leaves on arriving at place i (taken modulo the
// cycle's length) after eight or more steady cycles.
int p4_place(uint8_t p4);
int p5_place(uint8_t p5);
int wide_place(const poly_regs& r, bool nine);
uint8_t p4_history(uint64_t i);
uint8_t p5_history(uint64_t i);
uint8_t wide_history(bool nine, uint64_t i);

// Pays the cycles the counters owe. Pure tones never read the counters, so they are stepped
// lazily: only when an output needs them, before a register write and when a run ends.
void settle_poly(pokey_state& s);

}  // namespace pokey_detail

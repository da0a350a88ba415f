// What generated routines use besides the runtime they are written against (runtime.h for the
// main CPU): the flag rules (machine/cpu6809/alu.h, and alu_masked.h for the forms that compute
// only some flags), and moving their results into the flag bytes of cpu_state and back out as
// CC bits for branch conditions.
#pragma once

#include <cstdint>

#include "machine/cpu6809/alu.h"
#include "machine/cpu6809/alu_masked.h"
#include "machine/recompiled/cpu_state.h"

namespace recompiled {

// Stores the flags named in M (CC bits) from an ALU result `f` into their bytes.
template <uint8_t M>
inline void put(cpu_state& c, uint8_t f) {
  if constexpr ((M & m6809::fC) != 0) c.C = f & 1;
  if constexpr ((M & m6809::fV) != 0) c.V = f >> 1 & 1;
  if constexpr ((M & m6809::fZ) != 0) c.Z = f >> 2 & 1;
  if constexpr ((M & m6809::fN) != 0) c.N = f >> 3 & 1;
  if constexpr ((M & m6809::fH) != 0) c.H = f >> 5 & 1;
}

// The flags named in M as CC bits (the others read as 0).
template <uint8_t M>
inline uint8_t cc_of(const cpu_state& c) {
  uint8_t v = 0;
  if constexpr ((M & m6809::fC) != 0) v |= c.C;
  if constexpr ((M & m6809::fV) != 0) v |= c.V << 1;
  if constexpr ((M & m6809::fZ) != 0) v |= c.Z << 2;
  if constexpr ((M & m6809::fN) != 0) v |= c.N << 3;
  if constexpr ((M & m6809::fH) != 0) v |= c.H << 5;
  return v;
}

// The flags H N Z V C of a whole CC byte (I and the unkept E and F are handled by the caller).
inline void put_cc(cpu_state& c, uint8_t cc) { put<m6809::fHNZVC>(c, cc); }

}  // namespace recompiled

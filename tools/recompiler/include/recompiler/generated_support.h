// Small helpers the generated routines use on top of the runtime they are written against
// (machine/native/runtime.h for the main CPU): moving flag results from the shared ALU rules
// (m6809/alu.h) into the flag bytes of cpu_state, and packing flag bytes for branch conditions.
#pragma once

#include <cstdint>

#include "m6809/alu.h"
#include "machine/native/cpu_state.h"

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

// FNV-1a, 64 bits: the fingerprint of a program image.
inline uint64_t fnv1a(uint64_t h, uint8_t byte) { return (h ^ byte) * 0x100000001B3ull; }
inline constexpr uint64_t fnv1a_basis = 0xCBF29CE484222325ull;

}  // namespace recompiled

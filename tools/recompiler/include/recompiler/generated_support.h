// Small helpers the generated routines use on top of the runtime they are written against
// (machine/native/runtime.h for the main CPU): moving flag results from the shared ALU rules
// (machine/cpu6809/alu.h) into the flag bytes of cpu_state, and packing flag bytes for branch conditions.
#pragma once

#include <cstdint>

#include "machine/cpu6809/alu.h"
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

// The shared ALU rules of machine/cpu6809/alu.h with only the flags in M computed: each flag is an
// independent term, so code that needs only C (say) computes only C. The results equal alu.h's
// bit for bit on the flags in M (checked exhaustively by the recompiler tests).
template <uint8_t M>
constexpr uint8_t nz8_of(uint8_t r) {
  uint8_t f = 0;
  if constexpr ((M & m6809::fN) != 0) f |= (r >> 4) & m6809::fN;
  if constexpr ((M & m6809::fZ) != 0) f |= r == 0 ? m6809::fZ : 0;
  return f;
}
template <uint8_t M>
constexpr uint8_t nz16_of(uint16_t r) {
  uint8_t f = 0;
  if constexpr ((M & m6809::fN) != 0) f |= (r >> 12) & m6809::fN;
  if constexpr ((M & m6809::fZ) != 0) f |= r == 0 ? m6809::fZ : 0;
  return f;
}
template <uint8_t M>
constexpr m6809::alu8 add8(uint8_t a, uint8_t b, unsigned carry_in) {
  const unsigned sum = a + b + carry_in;
  const auto r = static_cast<uint8_t>(sum);
  uint8_t f = nz8_of<M>(r);
  if constexpr ((M & m6809::fC) != 0) f |= (sum >> 8) & 1;
  if constexpr ((M & m6809::fH) != 0) f |= (a ^ b ^ r) & 0x10 ? m6809::fH : 0;
  if constexpr ((M & m6809::fV) != 0) f |= (a ^ r) & (b ^ r) & 0x80 ? m6809::fV : 0;
  return {r, f};
}
template <uint8_t M>
constexpr m6809::alu8 sub8(uint8_t a, uint8_t b, unsigned borrow_in) {
  const unsigned diff = a - b - borrow_in;
  const auto r = static_cast<uint8_t>(diff);
  uint8_t f = nz8_of<M>(r);
  if constexpr ((M & m6809::fC) != 0) f |= (diff >> 8) & 1;
  if constexpr ((M & m6809::fV) != 0) f |= (a ^ b) & (a ^ r) & 0x80 ? m6809::fV : 0;
  return {r, f};
}
template <uint8_t M>
constexpr m6809::alu16 add16(uint16_t a, uint16_t b) {
  const uint32_t sum = uint32_t{a} + b;
  const auto r = static_cast<uint16_t>(sum);
  uint8_t f = nz16_of<M>(r);
  if constexpr ((M & m6809::fC) != 0) f |= (sum >> 16) & 1;
  if constexpr ((M & m6809::fV) != 0) f |= (a ^ r) & (b ^ r) & 0x8000 ? m6809::fV : 0;
  return {r, f};
}
template <uint8_t M>
constexpr m6809::alu16 sub16(uint16_t a, uint16_t b) {
  const uint32_t diff = uint32_t{a} - b;
  const auto r = static_cast<uint16_t>(diff);
  uint8_t f = nz16_of<M>(r);
  if constexpr ((M & m6809::fC) != 0) f |= (diff >> 16) & 1;
  if constexpr ((M & m6809::fV) != 0) f |= (a ^ b) & (a ^ r) & 0x8000 ? m6809::fV : 0;
  return {r, f};
}
template <uint8_t M>
constexpr m6809::alu8 inc8(uint8_t a) {
  const auto r = static_cast<uint8_t>(a + 1);
  uint8_t f = nz8_of<M>(r);
  if constexpr ((M & m6809::fV) != 0) f |= a == 0x7F ? m6809::fV : 0;
  return {r, f};
}
template <uint8_t M>
constexpr m6809::alu8 dec8(uint8_t a) {
  const auto r = static_cast<uint8_t>(a - 1);
  uint8_t f = nz8_of<M>(r);
  if constexpr ((M & m6809::fV) != 0) f |= a == 0x80 ? m6809::fV : 0;
  return {r, f};
}

// FNV-1a, 64 bits: the fingerprint of a program image.
inline uint64_t fnv1a(uint64_t h, uint8_t byte) { return (h ^ byte) * 0x100000001B3ull; }
inline constexpr uint64_t fnv1a_basis = 0xCBF29CE484222325ull;

}  // namespace recompiled

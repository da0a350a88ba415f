// The flag rules of alu.h with only the flags in M computed, for generated code that needs
// some flags of an operation and not others: each flag is an independent term, so code that
// needs only C (say) computes only C. The results equal alu.h's bit for bit on the flags in M
// (checked exhaustively by the recompiler tests); the flags outside M read as 0.
#pragma once

#include <cstdint>

#include "machine/cpu6809/alu.h"

namespace m6809::masked {

template <uint8_t M>
constexpr uint8_t nz8_of(uint8_t r) {
  uint8_t f = 0;
  if constexpr ((M & fN) != 0) f |= (r >> 4) & fN;
  if constexpr ((M & fZ) != 0) f |= r == 0 ? fZ : 0;
  return f;
}
template <uint8_t M>
constexpr uint8_t nz16_of(uint16_t r) {
  uint8_t f = 0;
  if constexpr ((M & fN) != 0) f |= (r >> 12) & fN;
  if constexpr ((M & fZ) != 0) f |= r == 0 ? fZ : 0;
  return f;
}
template <uint8_t M>
constexpr alu8 add8(uint8_t a, uint8_t b, unsigned carry_in) {
  const unsigned sum = a + b + carry_in;
  const auto r = static_cast<uint8_t>(sum);
  uint8_t f = nz8_of<M>(r);
  if constexpr ((M & fC) != 0) f |= (sum >> 8) & 1;
  if constexpr ((M & fH) != 0) f |= (a ^ b ^ r) & 0x10 ? fH : 0;
  if constexpr ((M & fV) != 0) f |= (a ^ r) & (b ^ r) & 0x80 ? fV : 0;
  return {r, f};
}
template <uint8_t M>
constexpr alu8 sub8(uint8_t a, uint8_t b, unsigned borrow_in) {
  const unsigned diff = a - b - borrow_in;
  const auto r = static_cast<uint8_t>(diff);
  uint8_t f = nz8_of<M>(r);
  if constexpr ((M & fC) != 0) f |= (diff >> 8) & 1;
  if constexpr ((M & fV) != 0) f |= (a ^ b) & (a ^ r) & 0x80 ? fV : 0;
  return {r, f};
}
template <uint8_t M>
constexpr alu16 add16(uint16_t a, uint16_t b) {
  const uint32_t sum = uint32_t{a} + b;
  const auto r = static_cast<uint16_t>(sum);
  uint8_t f = nz16_of<M>(r);
  if constexpr ((M & fC) != 0) f |= (sum >> 16) & 1;
  if constexpr ((M & fV) != 0) f |= (a ^ r) & (b ^ r) & 0x8000 ? fV : 0;
  return {r, f};
}
template <uint8_t M>
constexpr alu16 sub16(uint16_t a, uint16_t b) {
  const uint32_t diff = uint32_t{a} - b;
  const auto r = static_cast<uint16_t>(diff);
  uint8_t f = nz16_of<M>(r);
  if constexpr ((M & fC) != 0) f |= (diff >> 16) & 1;
  if constexpr ((M & fV) != 0) f |= (a ^ b) & (a ^ r) & 0x8000 ? fV : 0;
  return {r, f};
}
template <uint8_t M>
constexpr alu8 inc8(uint8_t a) {
  const auto r = static_cast<uint8_t>(a + 1);
  uint8_t f = nz8_of<M>(r);
  if constexpr ((M & fV) != 0) f |= a == 0x7F ? fV : 0;
  return {r, f};
}
template <uint8_t M>
constexpr alu8 dec8(uint8_t a) {
  const auto r = static_cast<uint8_t>(a - 1);
  uint8_t f = nz8_of<M>(r);
  if constexpr ((M & fV) != 0) f |= a == 0x80 ? fV : 0;
  return {r, f};
}

}  // namespace m6809::masked

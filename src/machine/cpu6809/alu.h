// MC6809 arithmetic and flag rules as small inline functions. The interpreter and the code the
// recompiler generates both call these, so the two engines compute every flag the same way.
//
// Each function returns the result and `f`, the new values of the flags it defines, as CC bits
// (fC fV fZ fN fH from opcodes.h). Only the bits named in the matching *_flags mask are
// meaningful; the caller merges them: cc = (cc & ~mask) | f.
#pragma once

#include <cstdint>

#include "machine/cpu6809/opcodes.h"

namespace m6809 {

struct alu8 {
  uint8_t r;
  uint8_t f;
};
struct alu16 {
  uint16_t r;
  uint8_t f;
};

constexpr uint8_t nz8(uint8_t r) { return static_cast<uint8_t>((r & 0x80 ? fN : 0) | (r == 0 ? fZ : 0)); }
constexpr uint8_t nz16(uint16_t r) { return static_cast<uint8_t>((r & 0x8000 ? fN : 0) | (r == 0 ? fZ : 0)); }

// ADD/ADC: H N Z V C.
inline constexpr uint8_t add8_flags = fHNZVC;
constexpr alu8 add8(uint8_t a, uint8_t b, unsigned carry_in) {
  unsigned sum = a + b + carry_in;
  auto r = static_cast<uint8_t>(sum);
  uint8_t f = nz8(r);
  if (sum & 0x100) f |= fC;
  if ((a ^ b ^ r) & 0x10) f |= fH;
  if ((a ^ r) & (b ^ r) & 0x80) f |= fV;
  return {r, f};
}

// SUB/SBC/CMP/NEG: N Z V C (H is left as it was).
inline constexpr uint8_t sub8_flags = fNZVC;
constexpr alu8 sub8(uint8_t a, uint8_t b, unsigned borrow_in) {
  unsigned diff = a - b - borrow_in;
  auto r = static_cast<uint8_t>(diff);
  uint8_t f = nz8(r);
  if (diff & 0x100) f |= fC;
  if ((a ^ b) & (a ^ r) & 0x80) f |= fV;
  return {r, f};
}

// ADDD: N Z V C.
inline constexpr uint8_t add16_flags = fNZVC;
constexpr alu16 add16(uint16_t a, uint16_t b) {
  uint32_t sum = uint32_t{a} + b;
  auto r = static_cast<uint16_t>(sum);
  uint8_t f = nz16(r);
  if (sum & 0x10000) f |= fC;
  if ((a ^ r) & (b ^ r) & 0x8000) f |= fV;
  return {r, f};
}

// SUBD, CMPD/X/Y/U/S: N Z V C.
inline constexpr uint8_t sub16_flags = fNZVC;
constexpr alu16 sub16(uint16_t a, uint16_t b) {
  uint32_t diff = uint32_t{a} - b;
  auto r = static_cast<uint16_t>(diff);
  uint8_t f = nz16(r);
  if (diff & 0x10000) f |= fC;
  if ((a ^ b) & (a ^ r) & 0x8000) f |= fV;
  return {r, f};
}

// AND, OR, EOR, BIT, LD, ST, TST: N Z, V cleared.
inline constexpr uint8_t logic_flags = fNZV;
constexpr uint8_t logic8(uint8_t r) { return nz8(r); }
constexpr uint8_t logic16(uint16_t r) { return nz16(r); }

inline constexpr uint8_t neg_flags = fNZVC;
constexpr alu8 neg8(uint8_t a) { return sub8(0, a, 0); }

inline constexpr uint8_t com_flags = fNZVC;
constexpr alu8 com8(uint8_t a) {
  auto r = static_cast<uint8_t>(~a);
  return {r, static_cast<uint8_t>(nz8(r) | fC)};
}

inline constexpr uint8_t lsr_flags = fNZC;
constexpr alu8 lsr8(uint8_t a) {
  auto r = static_cast<uint8_t>(a >> 1);
  return {r, static_cast<uint8_t>(nz8(r) | (a & 1 ? fC : 0))};
}

inline constexpr uint8_t ror_flags = fNZC;
constexpr alu8 ror8(uint8_t a, unsigned carry_in) {
  auto r = static_cast<uint8_t>((a >> 1) | (carry_in << 7));
  return {r, static_cast<uint8_t>(nz8(r) | (a & 1 ? fC : 0))};
}

inline constexpr uint8_t asr_flags = fNZC;
constexpr alu8 asr8(uint8_t a) {
  auto r = static_cast<uint8_t>((a >> 1) | (a & 0x80));
  return {r, static_cast<uint8_t>(nz8(r) | (a & 1 ? fC : 0))};
}

// ASL/LSL: V = bit 7 xor bit 6 of the operand.
inline constexpr uint8_t asl_flags = fNZVC;
constexpr alu8 asl8(uint8_t a) {
  auto r = static_cast<uint8_t>(a << 1);
  return {r, static_cast<uint8_t>(nz8(r) | (a & 0x80 ? fC : 0) | ((a ^ r) & 0x80 ? fV : 0))};
}

inline constexpr uint8_t rol_flags = fNZVC;
constexpr alu8 rol8(uint8_t a, unsigned carry_in) {
  auto r = static_cast<uint8_t>((a << 1) | carry_in);
  return {r, static_cast<uint8_t>(nz8(r) | (a & 0x80 ? fC : 0) | ((a ^ (a << 1)) & 0x80 ? fV : 0))};
}

inline constexpr uint8_t dec_flags = fNZV;
constexpr alu8 dec8(uint8_t a) {
  auto r = static_cast<uint8_t>(a - 1);
  return {r, static_cast<uint8_t>(nz8(r) | (a == 0x80 ? fV : 0))};
}

inline constexpr uint8_t inc_flags = fNZV;
constexpr alu8 inc8(uint8_t a) {
  auto r = static_cast<uint8_t>(a + 1);
  return {r, static_cast<uint8_t>(nz8(r) | (a == 0x7F ? fV : 0))};
}

inline constexpr uint8_t clr_flags = fNZVC;
constexpr alu8 clr8() { return {0, fZ}; }

// MUL: D = A * B; Z from D, C = bit 7 of the result.
inline constexpr uint8_t mul_flags = fZ | fC;
constexpr alu16 mul8(uint8_t a, uint8_t b) {
  auto r = static_cast<uint16_t>(a * b);
  return {r, static_cast<uint8_t>((r == 0 ? fZ : 0) | (r & 0x80 ? fC : 0))};
}

// SEX: A = sign of B; N and Z from D; V not affected.
inline constexpr uint8_t sex_flags = fNZ;
constexpr alu16 sex8(uint8_t b) {
  auto r = static_cast<uint16_t>((b & 0x80 ? 0xFF00 : 0) | b);
  return {r, nz16(r)};
}

// DAA: correction 0x06 when H is set or the low digit exceeds 9; 0x60 more when C is set, A > 0x9F,
// or A > 0x8F with a low digit above 9. C stays set or becomes the carry out; N and Z from the
// result. `f` always has V clear: the interpreter merges with daa_flags_clear_v (V cleared), the
// recompiled runtime with daa_flags_keep_v (V unchanged).
inline constexpr uint8_t daa_flags_clear_v = fNZVC;
inline constexpr uint8_t daa_flags_keep_v = fNZC;
constexpr alu8 daa8(uint8_t a, uint8_t cc) {
  unsigned low = a & 0x0F;
  unsigned correction = 0;
  if ((cc & fH) || low > 9) correction |= 0x06;
  if ((cc & fC) || a > 0x9F || (a > 0x8F && low > 9)) correction |= 0x60;
  unsigned sum = a + correction;
  auto r = static_cast<uint8_t>(sum);
  uint8_t f = nz8(r);
  if ((cc & fC) || (sum & 0x100)) f |= fC;
  return {r, f};
}

// The condition of branch opcode 0x20-0x2F (low nibble `cond`) on the given CC.
constexpr bool branch_taken(unsigned cond, uint8_t cc) {
  bool c = cc & fC, v = cc & fV, z = cc & fZ, n = cc & fN;
  bool t = false;
  switch ((cond >> 1) & 7) {
    case 0: t = true; break;          // BRA / BRN
    case 1: t = !(c || z); break;     // BHI / BLS
    case 2: t = !c; break;            // BCC / BCS
    case 3: t = !z; break;            // BNE / BEQ
    case 4: t = !v; break;            // BVC / BVS
    case 5: t = !n; break;            // BPL / BMI
    case 6: t = n == v; break;        // BGE / BLT
    case 7: t = !z && n == v; break;  // BGT / BLE
  }
  return (cond & 1) ? !t : t;
}

}  // namespace m6809

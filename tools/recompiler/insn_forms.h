// How the emitter writes each kind of instruction of the instruction table (the `what` of
// m6809::opcode_rows), as data beside it: which family of the emitter writes the kind and, for
// the ALU and read-modify-write kinds, which of the shared flag rules (m6809:: in alu.h) it calls
// and how.
#pragma once

#include <cstdint>

#include "machine/cpu6809/opcodes.h"

namespace recomp {

enum class insn_family : uint8_t {
  none,               // nothing to translate (a row without an operation)
  alu,                // register with an operand, and the inherent arithmetic: SUBA, ADDD, MUL, ORCC...
  read_modify_write,  // A, B or memory in place: NEG, INC, TST, CLR...
  stack,              // PSHS, PSHU, PULS, PULU
  transfer,           // loads, stores, LEA, TFR, EXG
  flow,               // branches, jumps, calls, returns, SWI, interrupts; NOP and BRN do nothing
};

struct insn_form {
  m6809::kind what;
  insn_family family;
  const char* rule8;   // the 8-bit rule ("sub8"), or null
  const char* rule16;  // the 16-bit rule ("sub16"), or null: the kind has no 16-bit form
  bool masked;         // the rule has a masked form, m6809::masked::RULE<flags>, that computes only those flags
  bool carry_in;       // the rule takes C (ADC, SBC, ROL, ROR); the 8-bit ALU rules take 0 otherwise
  bool keeps_result;   // the result goes back to the register or memory (not so for CMP, BIT, TST)
  const char* logic;   // the operator of a logical form ("&" for AND and BIT), or null
};

// The form of a kind of the instruction table.
const insn_form& form_of(m6809::kind k);

}  // namespace recomp

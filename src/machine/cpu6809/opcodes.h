// MC6809 instruction set: one row per documented encoding, shared by the assembler, the
// disassembler, the interpreter and the recompiler, so that an encoding, a size, a cycle count or
// a flag effect is written exactly once.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace m6809 {

// Condition-code bits as they sit in CC (bit 7..0 = E F H I N Z V C).
inline constexpr uint8_t fC = 0x01, fV = 0x02, fZ = 0x04, fN = 0x08;
inline constexpr uint8_t fI = 0x10, fH = 0x20, fF = 0x40, fE = 0x80;
// Combined masks for the common result groups. fNZV (0x0E) belongs to loads, stores, logic, INC,
// DEC and TST, which leave C alone; fNZC (0x0D) belongs to LSR, ROR and ASR, which leave V alone.
inline constexpr uint8_t fNZ = fN | fZ, fNZV = fN | fZ | fV, fNZC = fN | fZ | fC;
// fNZVC is 0x0F and fHNZVC is 0x2F. In the table only the 8-bit ADD and ADC rows use the mask with
// H; ADDD works on 16 bits and leaves H alone.
inline constexpr uint8_t fNZVC = fN | fZ | fV | fC, fHNZVC = fH | fNZVC;
// For rows that handle CC as a whole: the software interrupts and CWAI read all of it because CC
// is stacked, and RTI writes all of it because CC is pulled back.
inline constexpr uint8_t fAll = 0xFF;
// Marks TFR, EXG, PSHx and PULx: which flags they move depends on the postbyte
// (see flags_for_postbyte below). Chosen so that it can never be a real mask of flags.
inline constexpr uint8_t fByOperand = 0xFF;

// Where an instruction finds its operand. Together with the page it fixes the size column: one
// opcode byte, one more for a prefix, then the operand bytes. LDY extended is 1 + 1 + 2 = 4 bytes.
// The helpers at the end of the header branch on this value, so a new mode has to be considered in
// each of them.
enum class mode : uint8_t {
  // Accumulator forms such as NEGA are inherent as well; the register they change is given by the
  // row's `on` field, not by the mode.
  inherent,  // no operand (prefix and opcode only)
  // Immediate operands are fetched from the instruction itself, so accesses_memory is false for
  // them and memory_operand_bytes gives 0.
  imm8,      // #byte (also ANDCC, ORCC, CWAI)
  // Goes with the 16-bit registers: 3 bytes on page 0 (LDX), 4 bytes with a prefix (LDY).
  imm16,     // #word
  // DP supplies the high half of the address: with DP = 0x20 and operand byte 0x10 the access goes
  // to 0x2010.
  direct,    // DP:byte
  // The only mode whose length depends on a byte after the opcode, which is why instruction_size
  // needs the postbyte.
  indexed,   // postbyte + 0..2 offset bytes (see indexed_decode)
  // The address is stored high byte first, so operand bytes 12 34 mean 0x1234.
  extended,  // 16-bit address
  // The offset is signed and counts from the address after the instruction: BRA at 0x1000 with
  // offset 0xFE goes to 0x1002 - 2 = 0x1000, a branch to itself.
  rel8,      // 8-bit branch offset
  // Also counted from the end of the instruction, with the sum wrapping at 16 bits: LBRA at 0x1000
  // with offset 0xFFFD gives 0x1003 + 0xFFFD = 0x1000, so the whole address space is in reach.
  rel16,     // 16-bit branch offset
  // Postbyte 0x89 under TFR copies A (code 8) to B (code 9).
  regpair,   // TFR/EXG postbyte: source (high nibble), destination (low nibble)
  // Bits 0 to 7 select CC, A, B, DP, X, Y, U and PC. PSHS with mask 0x06 moves A and B, two bytes,
  // so it costs 5 + 2 = 7 cycles; mask 0xFF moves 12 bytes and costs 17.
  stack_s,   // PSHS/PULS register mask (bit 6 is U)
  // Bit 6 names the other stack pointer because a push or pull never moves the pointer it is
  // working through.
  stack_u,   // PSHU/PULU register mask (bit 6 is S)
};

// What an instruction does, apart from its addressing mode and the register it works on. The
// first value marks a row that has none (the table is checked for it).
// clang-format off
enum class kind : uint8_t {
  // Must stay first: it has value 0, so a row written without its last two fields gets it by
  // default and rows_have_kinds rejects the table. The order of the values that follow matters
  // too, because is_read_modify_write tests the range neg to clr and is_register_operation the
  // range sub to add.
  none,
  // read-modify-write of A, B (see `on`) or memory: NEGA, INC <$10 ...
  neg, com, lsr, ror, asr, asl, rol, dec, inc, tst, clr,
  // register with a memory or immediate operand: SUBA, CMPX, LDD, STU ...
  sub, cmp, sbc, and_, bit, load, store, eor, adc, or_, add,
  // Sits just past the end of the register-operation range. LEA yields the address itself and
  // reads nothing there; LEAX and LEAY set Z, while LEAS and LEAU change no flags.
  lea,                      // LEAX, LEAY, LEAS, LEAU
  // Which registers move is known only from the mask byte, so both the cycle count and the flag
  // use of these rows depend on it.
  push, pull,               // PSHS, PSHU, PULS, PULU (`on` is the stack)
  // A transfer reads one side and writes the other; an exchange reads and writes both, a
  // difference flags_for_postbyte has to respect.
  transfer, exchange,       // TFR, EXG
  // LBRA has its own unprefixed opcode 0x16, so it is one byte shorter than the conditional long
  // branches and has a single cycle count.
  branch_always,            // BRA, LBRA
  // Fetches its offset and goes on with the next instruction, so BRN acts as a two-byte
  // no-operation and LBRN as a four-byte one.
  branch_never,             // BRN, LBRN
  // The low opcode nibble selects the condition, and it is the same for the short and the long
  // form. Conditions come in pairs in which bit 0 inverts the test: 6 is BNE and 7 is BEQ, 0xC is
  // BGE and 0xD is BLT.
  branch_if,                // conditional short and long branches
  // The operand address becomes the new PC; no data is read at it, which is why accesses_memory
  // leaves this kind out.
  jump,                     // JMP
  // Pushes the return address on S and then jumps. The kind covers relative as well as
  // memory-style modes, so code handling it must look at the addressing mode to find the target.
  call,                     // JSR, BSR, LBSR
  // RTS pulls only PC. RTI pulls CC first and then looks at E: clear means just PC follows, set
  // means nine further bytes of registers, which matches the 15 - 6 = 9 cycles between its two
  // counts.
  ret, rti,                 // RTS, RTI
  swi, swi2, swi3, cwai, sync,
  // ABX adds B to X as an unsigned number and touches no flags. MUL multiplies A by B into D, and
  // SEX extends the sign of B into A, so both are listed with D as their register.
  nop, abx, mul, sex, daa, orcc, andcc,
};
// clang-format on

// The register an instruction works on: the accumulator or index register of the
// register-operand and read-modify-write rows, the register LEA loads, the stack of a push or
// pull, and what ABX, MUL, SEX and DAA change. none for memory read-modify-write and the rest.
enum class reg : uint8_t { none, a, b, d, x, y, u, s };

// Page: 0 = no prefix, 1 = prefix 0x10, 2 = prefix 0x11.
struct opcode_info {
  // First index into opcode_index and base_cycles, each of which has three pages. A value above 2
  // would index past the array while those tables are built at compile time, and so would stop the
  // build.
  uint8_t page;
  // The byte after any prefix: CMPY immediate is encoded 10 8C and stored as page 1, opcode 0x8C.
  // Page and opcode together are the key of a row and must be unique.
  uint8_t opcode;
  // Not unique: NEG appears in the direct, indexed and extended rows, so a search by name also has
  // to match the addressing mode. Accumulator forms carry the register in the name, as in NEGA.
  const char* mnemonic;
  // Decides how the bytes after the opcode are read, and therefore also how the size, cycle and
  // flag columns are to be understood.
  mode addressing;
  // For indexed rows this is a minimum; instruction_size adds the offset bytes that the postbyte
  // asks for.
  uint8_t size;           // bytes incl. prefix, opcode, postbyte and operands; indexed: without offset bytes
  // This is the column copied into base_cycles.
  uint8_t cycles;         // base count; indexed extras come from indexed_decode; long branches: not taken
  // LBHI has 5 and 6 here, while BHI has 3 and 3 because a short branch costs the same either way.
  // Code that charges cycles from base_cycles alone does not see this second value.
  uint8_t cycles_taken;   // long conditional branches when taken; RTI with E set (entire state); else = cycles
  // Lists exact bits where they are fixed: BGT reads N, V and Z. ORCC and ANDCC list all bits
  // because each new bit of CC depends on the old one.
  uint8_t flags_read;     // CC bits the instruction reads (fByOperand: depends on the postbyte)
  // Bits absent from the mask are guaranteed to keep their value: LDA has N, Z and V, so C and H
  // survive it. A listed bit need not change.
  uint8_t flags_written;  // CC bits it may change (fByOperand: depends on the postbyte)
  // The same value serves every addressing mode of an operation, so SUBA and SUBD share one kind
  // and differ only in `on`.
  kind what;              // the operation
  // Also gives the operand width through register_bytes: LDA moves one byte, LDX two. Memory
  // read-modify-write rows have none here and work on a single byte.
  reg on;                 // the register it works on
};

// Extra rules the table cannot hold in one number:
//  - PSHx/PULx add one cycle per byte moved.
//  - RTI costs `cycles` (6) when the pulled CC has E clear and `cycles_taken` (15) when set.
//  - Flags: 8-bit SUB/CMP/SBC, NEG, ASL and ASR leave H as it was (undefined in the datasheet);
//    SEX leaves V alone; DAA's V depends on the engine (see alu.h).
// clang-format off
inline constexpr opcode_info opcode_rows[] = {
  {0, 0x00, "NEG",   mode::direct,     2,  6,  6, 0,                   fNZVC,        kind::neg,           reg::none},
  {0, 0x03, "COM",   mode::direct,     2,  6,  6, 0,                   fNZVC,        kind::com,           reg::none},
  {0, 0x04, "LSR",   mode::direct,     2,  6,  6, 0,                   fNZC,         kind::lsr,           reg::none},
  {0, 0x06, "ROR",   mode::direct,     2,  6,  6, fC,                  fNZC,         kind::ror,           reg::none},
  {0, 0x07, "ASR",   mode::direct,     2,  6,  6, 0,                   fNZC,         kind::asr,           reg::none},
  {0, 0x08, "ASL",   mode::direct,     2,  6,  6, 0,                   fNZVC,        kind::asl,           reg::none},
  {0, 0x09, "ROL",   mode::direct,     2,  6,  6, fC,                  fNZVC,        kind::rol,           reg::none},
  {0, 0x0A, "DEC",   mode::direct,     2,  6,  6, 0,                   fNZV,         kind::dec,           reg::none},
  {0, 0x0C, "INC",   mode::direct,     2,  6,  6, 0,                   fNZV,         kind::inc,           reg::none},
  {0, 0x0D, "TST",   mode::direct,     2,  6,  6, 0,                   fNZV,         kind::tst,           reg::none},
  {0, 0x0E, "JMP",   mode::direct,     2,  3,  3, 0,                   0,            kind::jump,          reg::none},
  {0, 0x0F, "CLR",   mode::direct,     2,  6,  6, 0,                   fNZVC,        kind::clr,           reg::none},
  {0, 0x12, "NOP",   mode::inherent,   1,  2,  2, 0,                   0,            kind::nop,           reg::none},
  {0, 0x13, "SYNC",  mode::inherent,   1,  2,  2, 0,                   0,            kind::sync,          reg::none},
  {0, 0x16, "LBRA",  mode::rel16,      3,  5,  5, 0,                   0,            kind::branch_always, reg::none},
  {0, 0x17, "LBSR",  mode::rel16,      3,  9,  9, 0,                   0,            kind::call,          reg::none},
  {0, 0x19, "DAA",   mode::inherent,   1,  2,  2, fC | fH,             fNZVC,        kind::daa,           reg::a},
  {0, 0x1A, "ORCC",  mode::imm8,       2,  3,  3, fAll,                fAll,         kind::orcc,          reg::none},
  {0, 0x1C, "ANDCC", mode::imm8,       2,  3,  3, fAll,                fAll,         kind::andcc,         reg::none},
  {0, 0x1D, "SEX",   mode::inherent,   1,  2,  2, 0,                   fNZ,          kind::sex,           reg::d},
  {0, 0x1E, "EXG",   mode::regpair,    2,  8,  8, fByOperand,          fByOperand,   kind::exchange,      reg::none},
  {0, 0x1F, "TFR",   mode::regpair,    2,  6,  6, fByOperand,          fByOperand,   kind::transfer,      reg::none},
  {0, 0x20, "BRA",   mode::rel8,       2,  3,  3, 0,                   0,            kind::branch_always, reg::none},
  {0, 0x21, "BRN",   mode::rel8,       2,  3,  3, 0,                   0,            kind::branch_never,  reg::none},
  {0, 0x22, "BHI",   mode::rel8,       2,  3,  3, fC | fZ,             0,            kind::branch_if,     reg::none},
  {0, 0x23, "BLS",   mode::rel8,       2,  3,  3, fC | fZ,             0,            kind::branch_if,     reg::none},
  {0, 0x24, "BCC",   mode::rel8,       2,  3,  3, fC,                  0,            kind::branch_if,     reg::none},
  {0, 0x25, "BCS",   mode::rel8,       2,  3,  3, fC,                  0,            kind::branch_if,     reg::none},
  {0, 0x26, "BNE",   mode::rel8,       2,  3,  3, fZ,                  0,            kind::branch_if,     reg::none},
  {0, 0x27, "BEQ",   mode::rel8,       2,  3,  3, fZ,                  0,            kind::branch_if,     reg::none},
  {0, 0x28, "BVC",   mode::rel8,       2,  3,  3, fV,                  0,            kind::branch_if,     reg::none},
  {0, 0x29, "BVS",   mode::rel8,       2,  3,  3, fV,                  0,            kind::branch_if,     reg::none},
  {0, 0x2A, "BPL",   mode::rel8,       2,  3,  3, fN,                  0,            kind::branch_if,     reg::none},
  {0, 0x2B, "BMI",   mode::rel8,       2,  3,  3, fN,                  0,            kind::branch_if,     reg::none},
  {0, 0x2C, "BGE",   mode::rel8,       2,  3,  3, fN | fV,             0,            kind::branch_if,     reg::none},
  {0, 0x2D, "BLT",   mode::rel8,       2,  3,  3, fN | fV,             0,            kind::branch_if,     reg::none},
  {0, 0x2E, "BGT",   mode::rel8,       2,  3,  3, fN | fV | fZ,        0,            kind::branch_if,     reg::none},
  {0, 0x2F, "BLE",   mode::rel8,       2,  3,  3, fN | fV | fZ,        0,            kind::branch_if,     reg::none},
  {0, 0x30, "LEAX",  mode::indexed,    2,  4,  4, 0,                   fZ,           kind::lea,           reg::x},
  {0, 0x31, "LEAY",  mode::indexed,    2,  4,  4, 0,                   fZ,           kind::lea,           reg::y},
  {0, 0x32, "LEAS",  mode::indexed,    2,  4,  4, 0,                   0,            kind::lea,           reg::s},
  {0, 0x33, "LEAU",  mode::indexed,    2,  4,  4, 0,                   0,            kind::lea,           reg::u},
  {0, 0x34, "PSHS",  mode::stack_s,    2,  5,  5, fByOperand,          0,            kind::push,          reg::s},
  {0, 0x35, "PULS",  mode::stack_s,    2,  5,  5, 0,                   fByOperand,   kind::pull,          reg::s},
  {0, 0x36, "PSHU",  mode::stack_u,    2,  5,  5, fByOperand,          0,            kind::push,          reg::u},
  {0, 0x37, "PULU",  mode::stack_u,    2,  5,  5, 0,                   fByOperand,   kind::pull,          reg::u},
  {0, 0x39, "RTS",   mode::inherent,   1,  5,  5, 0,                   0,            kind::ret,           reg::none},
  {0, 0x3A, "ABX",   mode::inherent,   1,  3,  3, 0,                   0,            kind::abx,           reg::x},
  {0, 0x3B, "RTI",   mode::inherent,   1,  6, 15, 0,                   fAll,         kind::rti,           reg::none},
  {0, 0x3C, "CWAI",  mode::imm8,       2, 20, 20, fAll,                fAll,         kind::cwai,          reg::none},
  {0, 0x3D, "MUL",   mode::inherent,   1, 11, 11, 0,                   fZ | fC,      kind::mul,           reg::d},
  {0, 0x3F, "SWI",   mode::inherent,   1, 19, 19, fAll,                fE | fF | fI, kind::swi,           reg::none},
  {0, 0x40, "NEGA",  mode::inherent,   1,  2,  2, 0,                   fNZVC,        kind::neg,           reg::a},
  {0, 0x43, "COMA",  mode::inherent,   1,  2,  2, 0,                   fNZVC,        kind::com,           reg::a},
  {0, 0x44, "LSRA",  mode::inherent,   1,  2,  2, 0,                   fNZC,         kind::lsr,           reg::a},
  {0, 0x46, "RORA",  mode::inherent,   1,  2,  2, fC,                  fNZC,         kind::ror,           reg::a},
  {0, 0x47, "ASRA",  mode::inherent,   1,  2,  2, 0,                   fNZC,         kind::asr,           reg::a},
  {0, 0x48, "ASLA",  mode::inherent,   1,  2,  2, 0,                   fNZVC,        kind::asl,           reg::a},
  {0, 0x49, "ROLA",  mode::inherent,   1,  2,  2, fC,                  fNZVC,        kind::rol,           reg::a},
  {0, 0x4A, "DECA",  mode::inherent,   1,  2,  2, 0,                   fNZV,         kind::dec,           reg::a},
  {0, 0x4C, "INCA",  mode::inherent,   1,  2,  2, 0,                   fNZV,         kind::inc,           reg::a},
  {0, 0x4D, "TSTA",  mode::inherent,   1,  2,  2, 0,                   fNZV,         kind::tst,           reg::a},
  {0, 0x4F, "CLRA",  mode::inherent,   1,  2,  2, 0,                   fNZVC,        kind::clr,           reg::a},
  {0, 0x50, "NEGB",  mode::inherent,   1,  2,  2, 0,                   fNZVC,        kind::neg,           reg::b},
  {0, 0x53, "COMB",  mode::inherent,   1,  2,  2, 0,                   fNZVC,        kind::com,           reg::b},
  {0, 0x54, "LSRB",  mode::inherent,   1,  2,  2, 0,                   fNZC,         kind::lsr,           reg::b},
  {0, 0x56, "RORB",  mode::inherent,   1,  2,  2, fC,                  fNZC,         kind::ror,           reg::b},
  {0, 0x57, "ASRB",  mode::inherent,   1,  2,  2, 0,                   fNZC,         kind::asr,           reg::b},
  {0, 0x58, "ASLB",  mode::inherent,   1,  2,  2, 0,                   fNZVC,        kind::asl,           reg::b},
  {0, 0x59, "ROLB",  mode::inherent,   1,  2,  2, fC,                  fNZVC,        kind::rol,           reg::b},
  {0, 0x5A, "DECB",  mode::inherent,   1,  2,  2, 0,                   fNZV,         kind::dec,           reg::b},
  {0, 0x5C, "INCB",  mode::inherent,   1,  2,  2, 0,                   fNZV,         kind::inc,           reg::b},
  {0, 0x5D, "TSTB",  mode::inherent,   1,  2,  2, 0,                   fNZV,         kind::tst,           reg::b},
  {0, 0x5F, "CLRB",  mode::inherent,   1,  2,  2, 0,                   fNZVC,        kind::clr,           reg::b},
  {0, 0x60, "NEG",   mode::indexed,    2,  6,  6, 0,                   fNZVC,        kind::neg,           reg::none},
  {0, 0x63, "COM",   mode::indexed,    2,  6,  6, 0,                   fNZVC,        kind::com,           reg::none},
  {0, 0x64, "LSR",   mode::indexed,    2,  6,  6, 0,                   fNZC,         kind::lsr,           reg::none},
  {0, 0x66, "ROR",   mode::indexed,    2,  6,  6, fC,                  fNZC,         kind::ror,           reg::none},
  {0, 0x67, "ASR",   mode::indexed,    2,  6,  6, 0,                   fNZC,         kind::asr,           reg::none},
  {0, 0x68, "ASL",   mode::indexed,    2,  6,  6, 0,                   fNZVC,        kind::asl,           reg::none},
  {0, 0x69, "ROL",   mode::indexed,    2,  6,  6, fC,                  fNZVC,        kind::rol,           reg::none},
  {0, 0x6A, "DEC",   mode::indexed,    2,  6,  6, 0,                   fNZV,         kind::dec,           reg::none},
  {0, 0x6C, "INC",   mode::indexed,    2,  6,  6, 0,                   fNZV,         kind::inc,           reg::none},
  {0, 0x6D, "TST",   mode::indexed,    2,  6,  6, 0,                   fNZV,         kind::tst,           reg::none},
  {0, 0x6E, "JMP",   mode::indexed,    2,  3,  3, 0,                   0,            kind::jump,          reg::none},
  {0, 0x6F, "CLR",   mode::indexed,    2,  6,  6, 0,                   fNZVC,        kind::clr,           reg::none},
  {0, 0x70, "NEG",   mode::extended,   3,  7,  7, 0,                   fNZVC,        kind::neg,           reg::none},
  {0, 0x73, "COM",   mode::extended,   3,  7,  7, 0,                   fNZVC,        kind::com,           reg::none},
  {0, 0x74, "LSR",   mode::extended,   3,  7,  7, 0,                   fNZC,         kind::lsr,           reg::none},
  {0, 0x76, "ROR",   mode::extended,   3,  7,  7, fC,                  fNZC,         kind::ror,           reg::none},
  {0, 0x77, "ASR",   mode::extended,   3,  7,  7, 0,                   fNZC,         kind::asr,           reg::none},
  {0, 0x78, "ASL",   mode::extended,   3,  7,  7, 0,                   fNZVC,        kind::asl,           reg::none},
  {0, 0x79, "ROL",   mode::extended,   3,  7,  7, fC,                  fNZVC,        kind::rol,           reg::none},
  {0, 0x7A, "DEC",   mode::extended,   3,  7,  7, 0,                   fNZV,         kind::dec,           reg::none},
  {0, 0x7C, "INC",   mode::extended,   3,  7,  7, 0,                   fNZV,         kind::inc,           reg::none},
  {0, 0x7D, "TST",   mode::extended,   3,  7,  7, 0,                   fNZV,         kind::tst,           reg::none},
  {0, 0x7E, "JMP",   mode::extended,   3,  4,  4, 0,                   0,            kind::jump,          reg::none},
  {0, 0x7F, "CLR",   mode::extended,   3,  7,  7, 0,                   fNZVC,        kind::clr,           reg::none},
  {0, 0x80, "SUBA",  mode::imm8,       2,  2,  2, 0,                   fNZVC,        kind::sub,           reg::a},
  {0, 0x81, "CMPA",  mode::imm8,       2,  2,  2, 0,                   fNZVC,        kind::cmp,           reg::a},
  {0, 0x82, "SBCA",  mode::imm8,       2,  2,  2, fC,                  fNZVC,        kind::sbc,           reg::a},
  {0, 0x83, "SUBD",  mode::imm16,      3,  4,  4, 0,                   fNZVC,        kind::sub,           reg::d},
  {0, 0x84, "ANDA",  mode::imm8,       2,  2,  2, 0,                   fNZV,         kind::and_,          reg::a},
  {0, 0x85, "BITA",  mode::imm8,       2,  2,  2, 0,                   fNZV,         kind::bit,           reg::a},
  {0, 0x86, "LDA",   mode::imm8,       2,  2,  2, 0,                   fNZV,         kind::load,          reg::a},
  {0, 0x88, "EORA",  mode::imm8,       2,  2,  2, 0,                   fNZV,         kind::eor,           reg::a},
  {0, 0x89, "ADCA",  mode::imm8,       2,  2,  2, fC,                  fHNZVC,       kind::adc,           reg::a},
  {0, 0x8A, "ORA",   mode::imm8,       2,  2,  2, 0,                   fNZV,         kind::or_,           reg::a},
  {0, 0x8B, "ADDA",  mode::imm8,       2,  2,  2, 0,                   fHNZVC,       kind::add,           reg::a},
  {0, 0x8C, "CMPX",  mode::imm16,      3,  4,  4, 0,                   fNZVC,        kind::cmp,           reg::x},
  {0, 0x8D, "BSR",   mode::rel8,       2,  7,  7, 0,                   0,            kind::call,          reg::none},
  {0, 0x8E, "LDX",   mode::imm16,      3,  3,  3, 0,                   fNZV,         kind::load,          reg::x},
  {0, 0x90, "SUBA",  mode::direct,     2,  4,  4, 0,                   fNZVC,        kind::sub,           reg::a},
  {0, 0x91, "CMPA",  mode::direct,     2,  4,  4, 0,                   fNZVC,        kind::cmp,           reg::a},
  {0, 0x92, "SBCA",  mode::direct,     2,  4,  4, fC,                  fNZVC,        kind::sbc,           reg::a},
  {0, 0x93, "SUBD",  mode::direct,     2,  6,  6, 0,                   fNZVC,        kind::sub,           reg::d},
  {0, 0x94, "ANDA",  mode::direct,     2,  4,  4, 0,                   fNZV,         kind::and_,          reg::a},
  {0, 0x95, "BITA",  mode::direct,     2,  4,  4, 0,                   fNZV,         kind::bit,           reg::a},
  {0, 0x96, "LDA",   mode::direct,     2,  4,  4, 0,                   fNZV,         kind::load,          reg::a},
  {0, 0x97, "STA",   mode::direct,     2,  4,  4, 0,                   fNZV,         kind::store,         reg::a},
  {0, 0x98, "EORA",  mode::direct,     2,  4,  4, 0,                   fNZV,         kind::eor,           reg::a},
  {0, 0x99, "ADCA",  mode::direct,     2,  4,  4, fC,                  fHNZVC,       kind::adc,           reg::a},
  {0, 0x9A, "ORA",   mode::direct,     2,  4,  4, 0,                   fNZV,         kind::or_,           reg::a},
  {0, 0x9B, "ADDA",  mode::direct,     2,  4,  4, 0,                   fHNZVC,       kind::add,           reg::a},
  {0, 0x9C, "CMPX",  mode::direct,     2,  6,  6, 0,                   fNZVC,        kind::cmp,           reg::x},
  {0, 0x9D, "JSR",   mode::direct,     2,  7,  7, 0,                   0,            kind::call,          reg::none},
  {0, 0x9E, "LDX",   mode::direct,     2,  5,  5, 0,                   fNZV,         kind::load,          reg::x},
  {0, 0x9F, "STX",   mode::direct,     2,  5,  5, 0,                   fNZV,         kind::store,         reg::x},
  {0, 0xA0, "SUBA",  mode::indexed,    2,  4,  4, 0,                   fNZVC,        kind::sub,           reg::a},
  {0, 0xA1, "CMPA",  mode::indexed,    2,  4,  4, 0,                   fNZVC,        kind::cmp,           reg::a},
  {0, 0xA2, "SBCA",  mode::indexed,    2,  4,  4, fC,                  fNZVC,        kind::sbc,           reg::a},
  {0, 0xA3, "SUBD",  mode::indexed,    2,  6,  6, 0,                   fNZVC,        kind::sub,           reg::d},
  {0, 0xA4, "ANDA",  mode::indexed,    2,  4,  4, 0,                   fNZV,         kind::and_,          reg::a},
  {0, 0xA5, "BITA",  mode::indexed,    2,  4,  4, 0,                   fNZV,         kind::bit,           reg::a},
  {0, 0xA6, "LDA",   mode::indexed,    2,  4,  4, 0,                   fNZV,         kind::load,          reg::a},
  {0, 0xA7, "STA",   mode::indexed,    2,  4,  4, 0,                   fNZV,         kind::store,         reg::a},
  {0, 0xA8, "EORA",  mode::indexed,    2,  4,  4, 0,                   fNZV,         kind::eor,           reg::a},
  {0, 0xA9, "ADCA",  mode::indexed,    2,  4,  4, fC,                  fHNZVC,       kind::adc,           reg::a},
  {0, 0xAA, "ORA",   mode::indexed,    2,  4,  4, 0,                   fNZV,         kind::or_,           reg::a},
  {0, 0xAB, "ADDA",  mode::indexed,    2,  4,  4, 0,                   fHNZVC,       kind::add,           reg::a},
  {0, 0xAC, "CMPX",  mode::indexed,    2,  6,  6, 0,                   fNZVC,        kind::cmp,           reg::x},
  {0, 0xAD, "JSR",   mode::indexed,    2,  7,  7, 0,                   0,            kind::call,          reg::none},
  {0, 0xAE, "LDX",   mode::indexed,    2,  5,  5, 0,                   fNZV,         kind::load,          reg::x},
  {0, 0xAF, "STX",   mode::indexed,    2,  5,  5, 0,                   fNZV,         kind::store,         reg::x},
  {0, 0xB0, "SUBA",  mode::extended,   3,  5,  5, 0,                   fNZVC,        kind::sub,           reg::a},
  {0, 0xB1, "CMPA",  mode::extended,   3,  5,  5, 0,                   fNZVC,        kind::cmp,           reg::a},
  {0, 0xB2, "SBCA",  mode::extended,   3,  5,  5, fC,                  fNZVC,        kind::sbc,           reg::a},
  {0, 0xB3, "SUBD",  mode::extended,   3,  7,  7, 0,                   fNZVC,        kind::sub,           reg::d},
  {0, 0xB4, "ANDA",  mode::extended,   3,  5,  5, 0,                   fNZV,         kind::and_,          reg::a},
  {0, 0xB5, "BITA",  mode::extended,   3,  5,  5, 0,                   fNZV,         kind::bit,           reg::a},
  {0, 0xB6, "LDA",   mode::extended,   3,  5,  5, 0,                   fNZV,         kind::load,          reg::a},
  {0, 0xB7, "STA",   mode::extended,   3,  5,  5, 0,                   fNZV,         kind::store,         reg::a},
  {0, 0xB8, "EORA",  mode::extended,   3,  5,  5, 0,                   fNZV,         kind::eor,           reg::a},
  {0, 0xB9, "ADCA",  mode::extended,   3,  5,  5, fC,                  fHNZVC,       kind::adc,           reg::a},
  {0, 0xBA, "ORA",   mode::extended,   3,  5,  5, 0,                   fNZV,         kind::or_,           reg::a},
  {0, 0xBB, "ADDA",  mode::extended,   3,  5,  5, 0,                   fHNZVC,       kind::add,           reg::a},
  {0, 0xBC, "CMPX",  mode::extended,   3,  7,  7, 0,                   fNZVC,        kind::cmp,           reg::x},
  {0, 0xBD, "JSR",   mode::extended,   3,  8,  8, 0,                   0,            kind::call,          reg::none},
  {0, 0xBE, "LDX",   mode::extended,   3,  6,  6, 0,                   fNZV,         kind::load,          reg::x},
  {0, 0xBF, "STX",   mode::extended,   3,  6,  6, 0,                   fNZV,         kind::store,         reg::x},
  {0, 0xC0, "SUBB",  mode::imm8,       2,  2,  2, 0,                   fNZVC,        kind::sub,           reg::b},
  {0, 0xC1, "CMPB",  mode::imm8,       2,  2,  2, 0,                   fNZVC,        kind::cmp,           reg::b},
  {0, 0xC2, "SBCB",  mode::imm8,       2,  2,  2, fC,                  fNZVC,        kind::sbc,           reg::b},
  {0, 0xC3, "ADDD",  mode::imm16,      3,  4,  4, 0,                   fNZVC,        kind::add,           reg::d},
  {0, 0xC4, "ANDB",  mode::imm8,       2,  2,  2, 0,                   fNZV,         kind::and_,          reg::b},
  {0, 0xC5, "BITB",  mode::imm8,       2,  2,  2, 0,                   fNZV,         kind::bit,           reg::b},
  {0, 0xC6, "LDB",   mode::imm8,       2,  2,  2, 0,                   fNZV,         kind::load,          reg::b},
  {0, 0xC8, "EORB",  mode::imm8,       2,  2,  2, 0,                   fNZV,         kind::eor,           reg::b},
  {0, 0xC9, "ADCB",  mode::imm8,       2,  2,  2, fC,                  fHNZVC,       kind::adc,           reg::b},
  {0, 0xCA, "ORB",   mode::imm8,       2,  2,  2, 0,                   fNZV,         kind::or_,           reg::b},
  {0, 0xCB, "ADDB",  mode::imm8,       2,  2,  2, 0,                   fHNZVC,       kind::add,           reg::b},
  {0, 0xCC, "LDD",   mode::imm16,      3,  3,  3, 0,                   fNZV,         kind::load,          reg::d},
  {0, 0xCE, "LDU",   mode::imm16,      3,  3,  3, 0,                   fNZV,         kind::load,          reg::u},
  {0, 0xD0, "SUBB",  mode::direct,     2,  4,  4, 0,                   fNZVC,        kind::sub,           reg::b},
  {0, 0xD1, "CMPB",  mode::direct,     2,  4,  4, 0,                   fNZVC,        kind::cmp,           reg::b},
  {0, 0xD2, "SBCB",  mode::direct,     2,  4,  4, fC,                  fNZVC,        kind::sbc,           reg::b},
  {0, 0xD3, "ADDD",  mode::direct,     2,  6,  6, 0,                   fNZVC,        kind::add,           reg::d},
  {0, 0xD4, "ANDB",  mode::direct,     2,  4,  4, 0,                   fNZV,         kind::and_,          reg::b},
  {0, 0xD5, "BITB",  mode::direct,     2,  4,  4, 0,                   fNZV,         kind::bit,           reg::b},
  {0, 0xD6, "LDB",   mode::direct,     2,  4,  4, 0,                   fNZV,         kind::load,          reg::b},
  {0, 0xD7, "STB",   mode::direct,     2,  4,  4, 0,                   fNZV,         kind::store,         reg::b},
  {0, 0xD8, "EORB",  mode::direct,     2,  4,  4, 0,                   fNZV,         kind::eor,           reg::b},
  {0, 0xD9, "ADCB",  mode::direct,     2,  4,  4, fC,                  fHNZVC,       kind::adc,           reg::b},
  {0, 0xDA, "ORB",   mode::direct,     2,  4,  4, 0,                   fNZV,         kind::or_,           reg::b},
  {0, 0xDB, "ADDB",  mode::direct,     2,  4,  4, 0,                   fHNZVC,       kind::add,           reg::b},
  {0, 0xDC, "LDD",   mode::direct,     2,  5,  5, 0,                   fNZV,         kind::load,          reg::d},
  {0, 0xDD, "STD",   mode::direct,     2,  5,  5, 0,                   fNZV,         kind::store,         reg::d},
  {0, 0xDE, "LDU",   mode::direct,     2,  5,  5, 0,                   fNZV,         kind::load,          reg::u},
  {0, 0xDF, "STU",   mode::direct,     2,  5,  5, 0,                   fNZV,         kind::store,         reg::u},
  {0, 0xE0, "SUBB",  mode::indexed,    2,  4,  4, 0,                   fNZVC,        kind::sub,           reg::b},
  {0, 0xE1, "CMPB",  mode::indexed,    2,  4,  4, 0,                   fNZVC,        kind::cmp,           reg::b},
  {0, 0xE2, "SBCB",  mode::indexed,    2,  4,  4, fC,                  fNZVC,        kind::sbc,           reg::b},
  {0, 0xE3, "ADDD",  mode::indexed,    2,  6,  6, 0,                   fNZVC,        kind::add,           reg::d},
  {0, 0xE4, "ANDB",  mode::indexed,    2,  4,  4, 0,                   fNZV,         kind::and_,          reg::b},
  {0, 0xE5, "BITB",  mode::indexed,    2,  4,  4, 0,                   fNZV,         kind::bit,           reg::b},
  {0, 0xE6, "LDB",   mode::indexed,    2,  4,  4, 0,                   fNZV,         kind::load,          reg::b},
  {0, 0xE7, "STB",   mode::indexed,    2,  4,  4, 0,                   fNZV,         kind::store,         reg::b},
  {0, 0xE8, "EORB",  mode::indexed,    2,  4,  4, 0,                   fNZV,         kind::eor,           reg::b},
  {0, 0xE9, "ADCB",  mode::indexed,    2,  4,  4, fC,                  fHNZVC,       kind::adc,           reg::b},
  {0, 0xEA, "ORB",   mode::indexed,    2,  4,  4, 0,                   fNZV,         kind::or_,           reg::b},
  {0, 0xEB, "ADDB",  mode::indexed,    2,  4,  4, 0,                   fHNZVC,       kind::add,           reg::b},
  {0, 0xEC, "LDD",   mode::indexed,    2,  5,  5, 0,                   fNZV,         kind::load,          reg::d},
  {0, 0xED, "STD",   mode::indexed,    2,  5,  5, 0,                   fNZV,         kind::store,         reg::d},
  {0, 0xEE, "LDU",   mode::indexed,    2,  5,  5, 0,                   fNZV,         kind::load,          reg::u},
  {0, 0xEF, "STU",   mode::indexed,    2,  5,  5, 0,                   fNZV,         kind::store,         reg::u},
  {0, 0xF0, "SUBB",  mode::extended,   3,  5,  5, 0,                   fNZVC,        kind::sub,           reg::b},
  {0, 0xF1, "CMPB",  mode::extended,   3,  5,  5, 0,                   fNZVC,        kind::cmp,           reg::b},
  {0, 0xF2, "SBCB",  mode::extended,   3,  5,  5, fC,                  fNZVC,        kind::sbc,           reg::b},
  {0, 0xF3, "ADDD",  mode::extended,   3,  7,  7, 0,                   fNZVC,        kind::add,           reg::d},
  {0, 0xF4, "ANDB",  mode::extended,   3,  5,  5, 0,                   fNZV,         kind::and_,          reg::b},
  {0, 0xF5, "BITB",  mode::extended,   3,  5,  5, 0,                   fNZV,         kind::bit,           reg::b},
  {0, 0xF6, "LDB",   mode::extended,   3,  5,  5, 0,                   fNZV,         kind::load,          reg::b},
  {0, 0xF7, "STB",   mode::extended,   3,  5,  5, 0,                   fNZV,         kind::store,         reg::b},
  {0, 0xF8, "EORB",  mode::extended,   3,  5,  5, 0,                   fNZV,         kind::eor,           reg::b},
  {0, 0xF9, "ADCB",  mode::extended,   3,  5,  5, fC,                  fHNZVC,       kind::adc,           reg::b},
  {0, 0xFA, "ORB",   mode::extended,   3,  5,  5, 0,                   fNZV,         kind::or_,           reg::b},
  {0, 0xFB, "ADDB",  mode::extended,   3,  5,  5, 0,                   fHNZVC,       kind::add,           reg::b},
  {0, 0xFC, "LDD",   mode::extended,   3,  6,  6, 0,                   fNZV,         kind::load,          reg::d},
  {0, 0xFD, "STD",   mode::extended,   3,  6,  6, 0,                   fNZV,         kind::store,         reg::d},
  {0, 0xFE, "LDU",   mode::extended,   3,  6,  6, 0,                   fNZV,         kind::load,          reg::u},
  {0, 0xFF, "STU",   mode::extended,   3,  6,  6, 0,                   fNZV,         kind::store,         reg::u},
  {1, 0x21, "LBRN",  mode::rel16,      4,  5,  5, 0,                   0,            kind::branch_never,  reg::none},
  {1, 0x22, "LBHI",  mode::rel16,      4,  5,  6, fC | fZ,             0,            kind::branch_if,     reg::none},
  {1, 0x23, "LBLS",  mode::rel16,      4,  5,  6, fC | fZ,             0,            kind::branch_if,     reg::none},
  {1, 0x24, "LBCC",  mode::rel16,      4,  5,  6, fC,                  0,            kind::branch_if,     reg::none},
  {1, 0x25, "LBCS",  mode::rel16,      4,  5,  6, fC,                  0,            kind::branch_if,     reg::none},
  {1, 0x26, "LBNE",  mode::rel16,      4,  5,  6, fZ,                  0,            kind::branch_if,     reg::none},
  {1, 0x27, "LBEQ",  mode::rel16,      4,  5,  6, fZ,                  0,            kind::branch_if,     reg::none},
  {1, 0x28, "LBVC",  mode::rel16,      4,  5,  6, fV,                  0,            kind::branch_if,     reg::none},
  {1, 0x29, "LBVS",  mode::rel16,      4,  5,  6, fV,                  0,            kind::branch_if,     reg::none},
  {1, 0x2A, "LBPL",  mode::rel16,      4,  5,  6, fN,                  0,            kind::branch_if,     reg::none},
  {1, 0x2B, "LBMI",  mode::rel16,      4,  5,  6, fN,                  0,            kind::branch_if,     reg::none},
  {1, 0x2C, "LBGE",  mode::rel16,      4,  5,  6, fN | fV,             0,            kind::branch_if,     reg::none},
  {1, 0x2D, "LBLT",  mode::rel16,      4,  5,  6, fN | fV,             0,            kind::branch_if,     reg::none},
  {1, 0x2E, "LBGT",  mode::rel16,      4,  5,  6, fN | fV | fZ,        0,            kind::branch_if,     reg::none},
  {1, 0x2F, "LBLE",  mode::rel16,      4,  5,  6, fN | fV | fZ,        0,            kind::branch_if,     reg::none},
  {1, 0x3F, "SWI2",  mode::inherent,   2, 20, 20, fAll,                fE,           kind::swi2,          reg::none},
  {1, 0x83, "CMPD",  mode::imm16,      4,  5,  5, 0,                   fNZVC,        kind::cmp,           reg::d},
  {1, 0x8C, "CMPY",  mode::imm16,      4,  5,  5, 0,                   fNZVC,        kind::cmp,           reg::y},
  {1, 0x8E, "LDY",   mode::imm16,      4,  4,  4, 0,                   fNZV,         kind::load,          reg::y},
  {1, 0x93, "CMPD",  mode::direct,     3,  7,  7, 0,                   fNZVC,        kind::cmp,           reg::d},
  {1, 0x9C, "CMPY",  mode::direct,     3,  7,  7, 0,                   fNZVC,        kind::cmp,           reg::y},
  {1, 0x9E, "LDY",   mode::direct,     3,  6,  6, 0,                   fNZV,         kind::load,          reg::y},
  {1, 0x9F, "STY",   mode::direct,     3,  6,  6, 0,                   fNZV,         kind::store,         reg::y},
  {1, 0xA3, "CMPD",  mode::indexed,    3,  7,  7, 0,                   fNZVC,        kind::cmp,           reg::d},
  {1, 0xAC, "CMPY",  mode::indexed,    3,  7,  7, 0,                   fNZVC,        kind::cmp,           reg::y},
  {1, 0xAE, "LDY",   mode::indexed,    3,  6,  6, 0,                   fNZV,         kind::load,          reg::y},
  {1, 0xAF, "STY",   mode::indexed,    3,  6,  6, 0,                   fNZV,         kind::store,         reg::y},
  {1, 0xB3, "CMPD",  mode::extended,   4,  8,  8, 0,                   fNZVC,        kind::cmp,           reg::d},
  {1, 0xBC, "CMPY",  mode::extended,   4,  8,  8, 0,                   fNZVC,        kind::cmp,           reg::y},
  {1, 0xBE, "LDY",   mode::extended,   4,  7,  7, 0,                   fNZV,         kind::load,          reg::y},
  {1, 0xBF, "STY",   mode::extended,   4,  7,  7, 0,                   fNZV,         kind::store,         reg::y},
  {1, 0xCE, "LDS",   mode::imm16,      4,  4,  4, 0,                   fNZV,         kind::load,          reg::s},
  {1, 0xDE, "LDS",   mode::direct,     3,  6,  6, 0,                   fNZV,         kind::load,          reg::s},
  {1, 0xDF, "STS",   mode::direct,     3,  6,  6, 0,                   fNZV,         kind::store,         reg::s},
  {1, 0xEE, "LDS",   mode::indexed,    3,  6,  6, 0,                   fNZV,         kind::load,          reg::s},
  {1, 0xEF, "STS",   mode::indexed,    3,  6,  6, 0,                   fNZV,         kind::store,         reg::s},
  {1, 0xFE, "LDS",   mode::extended,   4,  7,  7, 0,                   fNZV,         kind::load,          reg::s},
  {1, 0xFF, "STS",   mode::extended,   4,  7,  7, 0,                   fNZV,         kind::store,         reg::s},
  {2, 0x3F, "SWI3",  mode::inherent,   2, 20, 20, fAll,                fE,           kind::swi3,          reg::none},
  {2, 0x83, "CMPU",  mode::imm16,      4,  5,  5, 0,                   fNZVC,        kind::cmp,           reg::u},
  {2, 0x8C, "CMPS",  mode::imm16,      4,  5,  5, 0,                   fNZVC,        kind::cmp,           reg::s},
  {2, 0x93, "CMPU",  mode::direct,     3,  7,  7, 0,                   fNZVC,        kind::cmp,           reg::u},
  {2, 0x9C, "CMPS",  mode::direct,     3,  7,  7, 0,                   fNZVC,        kind::cmp,           reg::s},
  {2, 0xA3, "CMPU",  mode::indexed,    3,  7,  7, 0,                   fNZVC,        kind::cmp,           reg::u},
  {2, 0xAC, "CMPS",  mode::indexed,    3,  7,  7, 0,                   fNZVC,        kind::cmp,           reg::s},
  {2, 0xB3, "CMPU",  mode::extended,   4,  8,  8, 0,                   fNZVC,        kind::cmp,           reg::u},
  {2, 0xBC, "CMPS",  mode::extended,   4,  8,  8, 0,                   fNZVC,        kind::cmp,           reg::s},
};
// clang-format on

inline constexpr std::size_t opcode_row_count = sizeof(opcode_rows) / sizeof(opcode_rows[0]);

// Per page, the row index of each opcode byte, or -1 for an undocumented byte.
inline constexpr std::array<std::array<int16_t, 256>, 3> opcode_index = [] {
  // The indices are 16 bits wide and signed: 268 rows do not fit in a byte, and a negative value
  // is needed to mark gaps.
  std::array<std::array<int16_t, 256>, 3> t{};
  // Zero cannot mark a gap because it is the index of the first row, NEG direct. Every entry
  // therefore starts at -1 and only documented bytes are overwritten.
  for (auto& page : t) page.fill(-1);
  // If two rows had the same page and opcode, the later one would silently replace the earlier
  // here; rows_are_unique keeps that from happening.
  for (std::size_t i = 0; i < opcode_row_count; ++i)
    t[opcode_rows[i].page][opcode_rows[i].opcode] = static_cast<int16_t>(i);
  return t;
}();

// Compares each row with those after it, so every pair is seen once: 268 rows make 268 * 267 / 2 =
// 35778 comparisons, done by the compiler for the assertion below. The table itself is checked
// rather than opcode_index, since the index keeps only one row per byte and would hide a
// duplicate.
constexpr bool rows_are_unique() {
  for (std::size_t i = 0; i < opcode_row_count; ++i)
    for (std::size_t j = i + 1; j < opcode_row_count; ++j)
      if (opcode_rows[i].page == opcode_rows[j].page && opcode_rows[i].opcode == opcode_rows[j].opcode) return false;
  return true;
}
// Adding, say, a second row for page 1, opcode 0x8C stops the build here.
static_assert(rows_are_unique(), "an opcode is listed twice");

// Returns false as soon as a row has kind none, which is what a row gets when its last fields are
// left out. Together with the assertion this lets users of the table switch on `what` without
// handling a missing kind.
constexpr bool rows_have_kinds() {
  for (const opcode_info& row : opcode_rows)
    if (row.what == kind::none) return false;
  return true;
}
static_assert(rows_have_kinds(), "a row has no kind");
// A deliberate tripwire for lost or extra rows: whoever changes the table has to change this
// number too. The message counts pages the way the processor manual does, so its page 2 is page
// field 1 (15 long branches, SWI2 and 22 register rows) and its page 3 is page field 2.
static_assert(opcode_row_count == 268, "221 page-0, 38 page-2 and 9 page-3 encodings");

// The row of a documented encoding, or nullptr.
constexpr const opcode_info* find_opcode(int page, uint8_t opcode) {
  // The page is a plain int and may be out of range, even negative, so it is checked before it is
  // used as an index. The opcode needs no check, since a uint8_t cannot exceed the 256 entries of
  // a page.
  if (page < 0 || page > 2) return nullptr;
  // Holds -1 for an undocumented byte, so it must be tested before it can select a row.
  int16_t i = opcode_index[page][opcode];
  // The pointer refers to the constant table and stays valid for the whole run. Callers must
  // expect nullptr unless they know the byte is documented: execute_page2 may dereference directly
  // because 0x21 to 0x2F all have page-1 rows and it looks up 0x22 in place of 0x20.
  return i < 0 ? nullptr : &opcode_rows[i];
}

// Base cycle counts per page and opcode byte (0 for undocumented bytes), for fast lookup.
inline constexpr std::array<std::array<uint8_t, 256>, 3> base_cycles = [] {
  // Gaps keep the value 0, which no row uses, as the smallest count in the table is 2. A caller
  // that accepts an undocumented alias has to map it to a documented byte first: execute_page2
  // turns 10 4E into index 0xCE and gets 4 cycles.
  std::array<std::array<uint8_t, 256>, 3> t{};
  // Only the base count is copied. The taken count of a long branch and the full-state count of
  // RTI must be read from `cycles_taken`, and the cost of an indexed postbyte or of stacked bytes
  // is added on top.
  for (std::size_t i = 0; i < opcode_row_count; ++i)
    t[opcode_rows[i].page][opcode_rows[i].opcode] = opcode_rows[i].cycles;
  return t;
}();

// Indexed postbyte forms. Bits 6-5 select X, Y, U, S; bit 4 with bit 7 set means indirect.
// clang-format off
enum class index_form : uint8_t {
  // Post-increment uses the register first and then steps it; pre-decrement steps first. With X =
  // 0x1000, post_inc1 addresses 0x1000 and leaves 0x1001, while pre_dec1 addresses and leaves
  // 0x0FFF. Accumulator offsets are signed, so A = 0xFF means -1.
  offset5, post_inc1, post_inc2, pre_dec1, pre_dec2, zero, acc_b, acc_a, undefined7,
  // The two pcr forms add their offset to the PC as it stands after the offset bytes, and they do
  // not use the register bits. extended_address takes the two bytes after the postbyte as a full
  // address.
  offset8, offset16, undefined_a, acc_d, pcr8, pcr16, undefined_e, extended_address,
};
// clang-format on

struct indexed_info {
  // What the address is built from; `indirect` is kept apart, so a form and its bracketed version
  // share one value.
  index_form form;
  // The raw two-bit field, not a value of enum reg, where x is 4: casting one to the other gives
  // the wrong register. It is filled in for every postbyte, but means nothing for the PC-relative
  // and extended forms.
  uint8_t reg;  // 0 X, 1 Y, 2 U, 3 S
  // When set, the computed address holds a 16-bit pointer, and that pointer is the real operand
  // address.
  bool indirect;
  // Zero for the 5-bit form, whose offset lies inside the postbyte itself.
  uint8_t offset_bytes;  // bytes following the postbyte
  // The cost of the address only; the access that follows is already part of the row's count.
  uint8_t extra_cycles;  // added to the instruction's base count, indirection included
  // The other fields are filled in for undocumented postbytes too, so a decoder can still step
  // over them; code that must accept only listed forms has to test this flag.
  bool documented;       // a form the datasheet lists (the assembler emits only these)
};

// Splits a postbyte into its address form, register, indirection, following bytes and cycle cost.
// There are two layouts, chosen by bit 7: clear holds a 5-bit offset, set holds a form number in
// the low nibble. For example 0x99 has bit 7 set, register 0 (X), bit 4 set and low nibble 9, so
// it is an indirect 16-bit offset from X with 2 offset bytes and 4 + 3 = 7 extra cycles.
constexpr indexed_info indexed_decode(uint8_t postbyte) {
  // Starting from zeros matters for the early return below, which relies on `indirect` being false
  // and `offset_bytes` being 0.
  indexed_info r{};
  // Both layouts keep the register in the same place. The mask drops bit 7, which the shift leaves
  // as bit 2: 0xA4 >> 5 is 5, and 5 & 3 is 1, so Y.
  r.reg = (postbyte >> 5) & 3;
  // Bits 4 to 0 are a signed offset from -16 to 15, and bit 4 is its sign rather than the indirect
  // flag: 0x1F is -1 from X and 0x10 is -16. This case must be handled before bit 4 is read as
  // indirection.
  if ((postbyte & 0x80) == 0) {
    r.form = index_form::offset5;
    r.extra_cycles = 1;
    r.documented = true;
    return r;
  }
  // Indexed by the low nibble, so the order is that of the hardware encoding: 0x84 has nibble 4
  // and is the plain register, 0x8D has nibble 0xD and is a 16-bit PC-relative offset. The three
  // undefined nibbles have their own values so that every postbyte decodes to something.
  constexpr index_form forms[16] = {
      index_form::post_inc1, index_form::post_inc2, index_form::pre_dec1,    index_form::pre_dec2,
      index_form::zero,      index_form::acc_b,     index_form::acc_a,       index_form::undefined7,
      index_form::offset8,   index_form::offset16,  index_form::undefined_a, index_form::acc_d,
      index_form::pcr8,      index_form::pcr16,     index_form::undefined_e, index_form::extended_address};
  // Extra cycles of each non-indirect row; indirection adds 3 more.
  constexpr uint8_t extra[16] = {2, 3, 2, 3, 0, 1, 1, 0, 1, 4, 0, 4, 1, 5, 0, 2};
  // Runs parallel to `forms`. Accumulator, increment and decrement forms need no further bytes; an
  // 8-bit offset needs one, and a 16-bit offset or an extended address needs two. A wrong entry
  // would make instruction_size place the next instruction at the wrong address.
  constexpr uint8_t bytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 1, 2, 0, 2};
  unsigned low = postbyte & 0x0F;
  r.form = forms[low];
  // Reached only with bit 7 set, where bit 4 no longer belongs to an offset.
  r.indirect = (postbyte & 0x10) != 0;
  r.offset_bytes = bytes[low];
  // 0x9F has nibble 0xF and is indirect, so it costs 2 + 3 = 5; 0x84 costs 0. An undefined nibble
  // costs 0, or 3 when indirect. The cast is there because the sum is computed as int.
  r.extra_cycles = static_cast<uint8_t>(extra[low] + (r.indirect ? 3 : 0));
  // These nibbles are undocumented whether or not the indirect bit is set.
  bool undefined = low == 0x7 || low == 0xA || low == 0xE;
  // Stepping by one is not listed with indirection, because the pointer being fetched is two bytes
  // wide: 0x91 is documented, 0x90 and 0x92 are not. The extended form ignores the register bits,
  // and only the encoding with them clear, 0x9F, counts as documented; 0xBF does not. Without
  // indirection the extended form is not listed at all, so 0x8F is rejected.
  if (r.indirect) r.documented = !undefined && low != 0x0 && low != 0x2 && (low != 0xF || postbyte == 0x9F);
  else r.documented = !undefined && low != 0xF;
  return r;
}

// The cycle part of indexed_decode worked out for every postbyte at compile time, so that adding
// the cost takes one array read. Entries 0x00 to 0x7F are all 1, the cost of the 5-bit offset.
inline constexpr std::array<uint8_t, 256> indexed_extra_cycles = [] {
  std::array<uint8_t, 256> t{};
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int i = 0; i < 256; ++i) t[i] = indexed_decode(static_cast<uint8_t>(i)).extra_cycles;
  return t;
}();
// Checks the nibble table and the added cost of indirection together: 2 for the extended address
// and 3 for fetching the pointer.
static_assert(indexed_extra_cycles[0x9F] == 5, "extended indirect costs 5 extra cycles");

// Register codes of TFR/EXG (4-bit), with nullptr for the undefined codes 6, 7, 12-15.
inline constexpr const char* transfer_register_names[16] = {"D", "X", "Y",  "U",  "S",     "PC",    nullptr, nullptr,
                                                            "A", "B", "CC", "DP", nullptr, nullptr, nullptr, nullptr};

// Flags read and written by TFR/EXG (postbyte = register pair) and PSHx/PULx (postbyte = mask),
// the rows marked fByOperand. Other rows return their table masks.
struct flag_use {
  // Bits whose old value can affect what the instruction does or stores.
  uint8_t read;
  // Bits whose value may differ afterwards; the rest are preserved.
  uint8_t written;
};
// Gives the flag use of one concrete instruction. For register pairs and stack masks the answer is
// all of CC or none of it, depending on whether the postbyte names CC. TFR A,CC (postbyte 0x8A)
// reads nothing and writes everything; TFR CC,A (0xA8) does the reverse. The caller passes the
// byte after the opcode; for other rows its value does not matter.
constexpr flag_use flags_for_postbyte(const opcode_info& row, uint8_t postbyte) {
  // Operand-dependent rows are recognised by their addressing mode, not by the value in their mask
  // columns.
  switch (row.addressing) {
    case mode::regpair: {
      // Code 10 is CC in transfer_register_names; the high nibble is the source and the low nibble
      // the destination.
      bool src_cc = (postbyte >> 4) == 10, dst_cc = (postbyte & 15) == 10;
      // EXG and TFR are the only rows with this mode, so the opcode alone separates them.
      bool exg = row.opcode == 0x1E;
      // The source is always read. An exchange reads its second register as well, so CC on either
      // side counts.
      uint8_t read = (src_cc || (exg && dst_cc)) ? fAll : 0;
      // The mirror image: the destination is always written, and an exchange writes its first
      // register too. EXG A,CC (0x8A) thus reads and writes all flags.
      uint8_t written = (dst_cc || (exg && src_cc)) ? fAll : 0;
      return {read, written};
    }
    // Both stacks share the code below, since their masks differ only in bit 6 and CC is bit 0 in
    // each.
    case mode::stack_s:
    case mode::stack_u: {
      // Pushes have the even opcodes 0x34 and 0x36, pulls the odd ones 0x35 and 0x37.
      bool push = (row.opcode & 1) == 0;
      bool cc = (postbyte & 1) != 0;
      // Pushing CC reads it and pulling CC replaces it. PSHS with mask 0x01 gives all flags read
      // and none written; PULS with mask 0x81 gives the opposite, and with mask 0x80 it touches no
      // flags. The casts are needed because the conditional yields an int, which braces will not
      // narrow.
      return {static_cast<uint8_t>(push && cc ? fAll : 0), static_cast<uint8_t>(!push && cc ? fAll : 0)};
    }
    // The table masks are already exact here: any LDA row gives nothing read and N, Z and V
    // written.
    default: return {row.flags_read, row.flags_written};
  }
}

// Read-modify-write operations (NEG ... CLR), on a register or on memory.
constexpr bool is_read_modify_write(kind k) { return k >= kind::neg && k <= kind::clr; }
// Operations of a register with a memory or immediate operand (SUB ... ADD, LD, ST).
constexpr bool is_register_operation(kind k) { return k >= kind::sub && k <= kind::add; }
// Bytes of a register: 1 for A and B, 2 for the others.
constexpr int register_bytes(reg r) { return r == reg::a || r == reg::b ? 1 : 2; }
// An operand in memory: the direct, indexed and extended rows, except LEA, JMP and JSR, whose
// address is the result rather than a place that is read or written.
constexpr bool accesses_memory(const opcode_info& row) {
  // Tests the row's own operand only. The stack and vector accesses of pushes, calls and
  // interrupts are not covered, so a caller tracking every memory access must deal with those
  // kinds separately.
  const bool memory_mode =
      row.addressing == mode::direct || row.addressing == mode::indexed || row.addressing == mode::extended;
  // These three kinds use the same modes but stop at the address: LEAX indexed puts it in X, and
  // JSR extended puts it in PC.
  return memory_mode && row.what != kind::lea && row.what != kind::jump && row.what != kind::call;
}
// Bytes written to memory by a store or a read-modify-write of memory (TST only reads): 0 for
// every other row.
constexpr int memory_write_bytes(const opcode_info& row) {
  // Has to come before the kind tests: NEGA is a read-modify-write kind too, but works on a
  // register and would otherwise report one byte.
  if (!accesses_memory(row)) return 0;
  // STA writes 1 byte and STD writes 2, since the width follows the register.
  if (row.what == kind::store) return register_bytes(row.on);
  // Memory read-modify-write works on single bytes, so INC direct gives 1. TST lies inside the
  // tested range and has to be excluded by name; loads, compares and the like fall through to 0.
  return is_read_modify_write(row.what) && row.what != kind::tst ? 1 : 0;
}
// Bytes read or written at the memory operand (0: none).
constexpr int memory_operand_bytes(const opcode_info& row) {
  // Immediate loads such as LDX #word end here with 0, as their operand belongs to the
  // instruction.
  if (!accesses_memory(row)) return 0;
  // CMPX direct gives 2 and LDA gives 1. What is left after the register operations is memory
  // read-modify-write, always one byte wide; TST counts here as 1 although it writes nothing.
  return is_register_operation(row.what) ? register_bytes(row.on) : 1;
}

// Byte count of a whole instruction given its row and the postbyte (used for indexed forms).
constexpr int instruction_size(const opcode_info& row, uint8_t postbyte) {
  // LDY indexed has size 3, and postbyte 0x89 adds a 16-bit offset, so the instruction takes 3 + 2
  // = 5 bytes; with 0xA4 it stays at 3. For other modes the postbyte is ignored and any value may
  // be passed.
  return row.addressing == mode::indexed ? row.size + indexed_decode(postbyte).offset_bytes : row.size;
}

}  // namespace m6809

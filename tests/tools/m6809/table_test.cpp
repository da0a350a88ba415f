// The shared instruction table against the published cycle counts, and its flag columns
// against the ALU rules.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "machine/cpu6809/alu.h"
#include "machine/cpu6809/opcodes.h"

namespace {

using namespace m6809;

// An expected row of the shared table. The two counts differ only where the outcome changes the
// cost: LBEQ is 5 cycles when it falls through and 6 when it branches, and RTI is 6 for a short
// frame and 15 for a full one.
struct cycle_case {
  int page;
  uint8_t op;
  const char* mnemonic;
  int cycles;
  int cycles_taken;
};

// From the MC6809 cycle table (page-2/3 counts include the prefix).
const cycle_case cycle_cases[] = {
    {0, 0x12, "NOP", 2, 2},    {0, 0x13, "SYNC", 2, 2},   {0, 0x16, "LBRA", 5, 5},  {0, 0x17, "LBSR", 9, 9},
    {0, 0x19, "DAA", 2, 2},    {0, 0x1A, "ORCC", 3, 3},   {0, 0x1C, "ANDCC", 3, 3}, {0, 0x1D, "SEX", 2, 2},
    {0, 0x1E, "EXG", 8, 8},    {0, 0x1F, "TFR", 6, 6},    {0, 0x20, "BRA", 3, 3},   {0, 0x2F, "BLE", 3, 3},
    {0, 0x30, "LEAX", 4, 4},   {0, 0x33, "LEAU", 4, 4},   {0, 0x34, "PSHS", 5, 5},  {0, 0x37, "PULU", 5, 5},
    {0, 0x39, "RTS", 5, 5},    {0, 0x3A, "ABX", 3, 3},    {0, 0x3B, "RTI", 6, 15},  {0, 0x3C, "CWAI", 20, 20},
    {0, 0x3D, "MUL", 11, 11},  {0, 0x3F, "SWI", 19, 19},  {0, 0x00, "NEG", 6, 6},   {0, 0x0E, "JMP", 3, 3},
    {0, 0x6E, "JMP", 3, 3},    {0, 0x7E, "JMP", 4, 4},    {0, 0x7F, "CLR", 7, 7},   {0, 0x6D, "TST", 6, 6},
    {0, 0x4F, "CLRA", 2, 2},   {0, 0x5C, "INCB", 2, 2},   {0, 0x8D, "BSR", 7, 7},   {0, 0x9D, "JSR", 7, 7},
    {0, 0xAD, "JSR", 7, 7},    {0, 0xBD, "JSR", 8, 8},    {0, 0x86, "LDA", 2, 2},   {0, 0xB7, "STA", 5, 5},
    {0, 0xCC, "LDD", 3, 3},    {0, 0xFD, "STD", 6, 6},    {0, 0x83, "SUBD", 4, 4},  {0, 0xF3, "ADDD", 7, 7},
    {0, 0x9C, "CMPX", 6, 6},   {0, 0xEE, "LDU", 5, 5},    {1, 0x21, "LBRN", 5, 5},  {1, 0x27, "LBEQ", 5, 6},
    {1, 0x3F, "SWI2", 20, 20}, {2, 0x3F, "SWI3", 20, 20}, {1, 0x83, "CMPD", 5, 5},  {1, 0xBC, "CMPY", 8, 8},
    {1, 0x8E, "LDY", 4, 4},    {1, 0xBF, "STY", 7, 7},    {1, 0xCE, "LDS", 4, 4},   {1, 0xEF, "STS", 6, 6},
    {2, 0x93, "CMPU", 7, 7},   {2, 0xAC, "CMPS", 7, 7},
};

TEST(InstructionTable, CycleCountsFollowThePublishedTable) {
  for (const auto& c : cycle_cases) {
    const opcode_info* row = find_opcode(c.page, c.op);
    // Stops the test on a missing row, because the checks below read through the pointer.
    ASSERT_NE(row, nullptr) << c.mnemonic;
    EXPECT_STREQ(row->mnemonic, c.mnemonic);
    EXPECT_EQ(row->cycles, c.cycles) << c.mnemonic;
    EXPECT_EQ(row->cycles_taken, c.cycles_taken) << c.mnemonic;
  }
}

TEST(InstructionTable, RegisterMemoryClassesCostByMode) {
  // Rows of opcodes 0x80-0xFF: class by low nibble and side, counts for imm, dir, idx, ext.
  for (const auto& row : opcode_rows) {
    // 0x8D is BSR, which sits where an immediate JSR would be. It costs 7 cycles, so it fits none
    // of the count arrays below and has to be skipped.
    if (row.page != 0 || row.opcode < 0x80 || row.opcode == 0x8D) continue;
    // Bits 4-5 pick the addressing mode: 0 immediate, 1 direct, 2 indexed, 3 extended. For 0xB7
    // (STA extended) low is 7 and mode_bits is 3, which selects byte_ops[3], 5 cycles.
    unsigned low = row.opcode & 15, mode_bits = (row.opcode >> 4) & 3;
    bool side_b = row.opcode & 0x40;
    static const int byte_ops[4] = {2, 4, 4, 5}, word_ops[4] = {3, 5, 5, 6}, arith16[4] = {4, 6, 6, 7},
                     jsr[4] = {0, 7, 7, 8};
    const int* expect = byte_ops;
    // Nibble 3 is SUBD or ADDD on both sides, but nibble C is CMPX on the A side and LDD on the B
    // side. So 0x9C takes arith16[1], 6 cycles, while 0xDC falls through to word_ops[1], 5 cycles.
    if (low == 0x3 || (!side_b && low == 0xC)) expect = arith16;
    else if (!side_b && low == 0xD) expect = jsr;
    else if (low >= 0xC) expect = word_ops;
    EXPECT_EQ(row.cycles, expect[mode_bits]) << row.mnemonic << " " << std::hex << int(row.opcode);
  }
}

TEST(InstructionTable, IndexedExtraCyclesAndSizes) {
  struct {
    uint8_t pb;
    // Cycles added to the instruction's base count, not a total. An indirect form costs 3 more
    // than its direct twin: 0x89 adds 4 and 0x99 adds 7.
    int extra;
    // Offset or address bytes that follow the postbyte. The 5-bit offset of 0x05 lies inside the
    // postbyte, so it counts 0.
    int bytes;
    // False for postbytes outside the published set. The decoder must still give them fixed
    // counts: 0xBF has the same 5 cycles and 2 bytes as 0x9F and differs only in its register
    // bits.
    bool documented;
  } cases[] = {
      {0x05, 1, 0, true}, {0x80, 2, 0, true},  {0x81, 3, 0, true},  {0x82, 2, 0, true},  {0x83, 3, 0, true},
      {0x84, 0, 0, true}, {0x85, 1, 0, true},  {0x86, 1, 0, true},  {0x88, 1, 1, true},  {0x89, 4, 2, true},
      {0x8B, 4, 0, true}, {0x8C, 1, 1, true},  {0x8D, 5, 2, true},  {0x91, 6, 0, true},  {0x94, 3, 0, true},
      {0x98, 4, 1, true}, {0x99, 7, 2, true},  {0x9B, 7, 0, true},  {0x9C, 4, 1, true},  {0x9D, 8, 2, true},
      {0x9F, 5, 2, true}, {0x87, 0, 0, false}, {0x8F, 2, 2, false}, {0x90, 5, 0, false}, {0xBF, 5, 2, false},
  };
  for (const auto& c : cases) {
    indexed_info info = indexed_decode(c.pb);
    EXPECT_EQ(info.extra_cycles, c.extra) << std::hex << int(c.pb);
    EXPECT_EQ(info.offset_bytes, c.bytes) << std::hex << int(c.pb);
    EXPECT_EQ(info.documented, c.documented) << std::hex << int(c.pb);
  }
}

TEST(InstructionTable, FlagColumnsMatchTheAluRules) {
  struct {
    int page;
    uint8_t op;
    // Flags the instruction stores, whatever value they get. LEAX (0x30) writes Z, while LEAS
    // (0x32) writes none.
    uint8_t written;
    // Flags whose old value affects the result. This column separates ADCA (0x89), which needs C,
    // from ADDA (0x8B), which writes the same flags but reads none.
    uint8_t read;
  } cases[] = {
      {0, 0x8B, add8_flags, 0},  {0, 0x89, add8_flags, fC},  {0, 0x80, sub8_flags, 0},
      {0, 0x82, sub8_flags, fC}, {0, 0xC3, add16_flags, 0},  {0, 0x83, sub16_flags, 0},
      {0, 0x86, logic_flags, 0}, {0, 0x40, neg_flags, 0},    {0, 0x44, lsr_flags, 0},
      {0, 0x46, ror_flags, fC},  {0, 0x49, rol_flags, fC},   {0, 0x4A, dec_flags, 0},
      {0, 0x3D, mul_flags, 0},   {0, 0x1D, sex_flags, 0},    {0, 0x19, daa_flags_clear_v, fC | fH},
      {0, 0x27, 0, fZ},          {0, 0x2E, 0, fN | fV | fZ}, {0, 0x30, fZ, 0},
      {0, 0x32, 0, 0},           {1, 0x83, sub16_flags, 0},  {1, 0xCE, logic_flags, 0},
  };
  for (const auto& c : cases) {
    const opcode_info* row = find_opcode(c.page, c.op);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->flags_written, c.written) << row->mnemonic;
    EXPECT_EQ(row->flags_read, c.read) << row->mnemonic;
  }
  const opcode_info& tfr = *find_opcode(0, 0x1F);
  EXPECT_EQ(flags_for_postbyte(tfr, 0x8A).written, fAll);  // TFR A,CC
  EXPECT_EQ(flags_for_postbyte(tfr, 0x8A).read, 0);
  // Postbyte 0x12 is X to Y. CC is not involved, so a transfer may write every flag or none,
  // depending on its postbyte alone.
  EXPECT_EQ(flags_for_postbyte(tfr, 0x12).written, 0);
  EXPECT_EQ(flags_for_postbyte(*find_opcode(0, 0x1E), 0xA8).written, fAll);  // EXG CC,A
  EXPECT_EQ(flags_for_postbyte(*find_opcode(0, 0x34), 0x01).read, fAll);     // PSHS CC
  // Bit 0 of a stack postbyte stands for CC. 0x01 above therefore reads every flag, while 0x06 has
  // only the bits of A and B and writes none.
  EXPECT_EQ(flags_for_postbyte(*find_opcode(0, 0x35), 0x06).written, 0);     // PULS D
}

// The kind and register columns, derived here from the mnemonics alone: every row has one, and
// the two agree.
TEST(InstructionTable, KindsAgreeWithTheMnemonics) {
  struct named {
    const char* stem;
    kind k;
  };
  // Matched against the whole mnemonic. Conditional branches are left out on purpose and get their
  // kind from the fallback at the end of the loop.
  const named exact[] = {
      {"JMP", kind::jump},         {"JSR", kind::call},          {"BSR", kind::call},
      {"LBSR", kind::call},        {"BRA", kind::branch_always}, {"LBRA", kind::branch_always},
      {"BRN", kind::branch_never}, {"LBRN", kind::branch_never}, {"RTS", kind::ret},
      {"RTI", kind::rti},          {"SWI", kind::swi},           {"SWI2", kind::swi2},
      {"SWI3", kind::swi3},        {"CWAI", kind::cwai},         {"SYNC", kind::sync},
      {"NOP", kind::nop},          {"ABX", kind::abx},           {"MUL", kind::mul},
      {"SEX", kind::sex},          {"DAA", kind::daa},           {"ORCC", kind::orcc},
      {"ANDCC", kind::andcc},      {"TFR", kind::transfer},      {"EXG", kind::exchange},
  };
  // These match either bare, as the memory form without a register, or with one register letter
  // added: NEG gives reg::none, NEGA gives reg::a.
  const named read_modify_write[] = {
      {"NEG", kind::neg}, {"COM", kind::com}, {"LSR", kind::lsr}, {"ROR", kind::ror},
      {"ASR", kind::asr}, {"ASL", kind::asl}, {"ROL", kind::rol}, {"DEC", kind::dec},
      {"INC", kind::inc}, {"TST", kind::tst}, {"CLR", kind::clr},
  };
  const named with_register[] = {
      {"SUB", kind::sub}, {"CMP", kind::cmp},  {"SBC", kind::sbc},  {"AND", kind::and_}, {"BIT", kind::bit},
      {"LD", kind::load}, {"ST", kind::store}, {"EOR", kind::eor},  {"ADC", kind::adc},  {"OR", kind::or_},
      {"ADD", kind::add}, {"LEA", kind::lea},  {"PSH", kind::push}, {"PUL", kind::pull},
  };
  // Maps a mnemonic's last letter to its register. A character that names none, including the 0
  // passed for memory forms, gives reg::none.
  auto reg_of = [](char c) {
    switch (c) {
      case 'A': return reg::a;
      case 'B': return reg::b;
      case 'D': return reg::d;
      case 'X': return reg::x;
      case 'Y': return reg::y;
      case 'U': return reg::u;
      case 'S': return reg::s;
      default: return reg::none;
    }
  };
  // Registers that the last letter does not give. MUL and SEX leave their result in D, yet neither
  // name ends in that letter.
  const std::map<std::string, reg> implied = {{"ABX", reg::x}, {"MUL", reg::d}, {"SEX", reg::d}, {"DAA", reg::a}};
  for (const opcode_info& row : opcode_rows) {
    const std::string m = row.mnemonic;
    kind k = kind::none;
    reg r = reg::none;
    for (const named& n : exact)
      if (m == n.stem) k = n.k;
    if (implied.count(m)) r = implied.at(m);
    for (const named& n : read_modify_write)
      if (m == n.stem || (m.size() == 4 && m.compare(0, 3, n.stem) == 0)) k = n.k, r = reg_of(m.size() == 4 ? m[3] : 0);
    for (const named& n : with_register) {
      const std::string stem = n.stem;
      // The length test demands exactly one letter after the stem, so ANDA matches AND but ANDCC
      // does not and keeps the kind found in the exact list.
      if (m.size() == stem.size() + 1 && m.compare(0, stem.size(), stem) == 0 && reg_of(m.back()) != reg::none &&
          m != "ORCC")
        k = n.k, r = reg_of(m.back());
    }
    // Has to run last. BITA, BRA and BSR also begin with B, and only the kind already set for them
    // keeps them from being taken for conditional branches.
    if (k == kind::none && (m[0] == 'B' || m.compare(0, 2, "LB") == 0)) k = kind::branch_if;
    EXPECT_NE(row.what, kind::none) << m;
    EXPECT_EQ(row.what, k) << m << " " << std::hex << int(row.opcode);
    EXPECT_EQ(row.on, r) << m << " " << std::hex << int(row.opcode);
  }
  // What the memory helpers make of the columns.
  struct access {
    int page;
    uint8_t op;
    bool memory;
    // Size of the operand at the effective address. Stack traffic is not counted, so PSHS (0x34)
    // and indexed JSR (0xAD) expect 0 although both store bytes.
    int operand;
    // The part of the operand that is stored. TST (0x6D) and CMPX (0xBC) only read theirs, so they
    // expect 0 here beside an operand of 1 and 2 bytes.
    int written;
  } accesses[] = {
      {0, 0x97, true, 1, 1},  {0, 0xFD, true, 2, 2},  {1, 0xEF, true, 2, 2},  {0, 0x7C, true, 1, 1},
      {0, 0x6D, true, 1, 0},  {0, 0xBC, true, 2, 0},  {0, 0x86, false, 0, 0}, {0, 0x30, false, 0, 0},
      {0, 0x6E, false, 0, 0}, {0, 0xAD, false, 0, 0}, {0, 0x4C, false, 0, 0}, {0, 0x34, false, 0, 0},
  };
  for (const access& a : accesses) {
    const opcode_info& row = *find_opcode(a.page, a.op);
    EXPECT_EQ(accesses_memory(row), a.memory) << row.mnemonic;
    EXPECT_EQ(memory_operand_bytes(row), a.operand) << row.mnemonic;
    EXPECT_EQ(memory_write_bytes(row), a.written) << row.mnemonic;
  }
}

TEST(Alu, DaaCorrectsAndLetsEachEngineChooseV) {
  struct {
    // Accumulator and flags before the adjustment, then the result and flags after it. With 0x9A
    // both digits need correcting: adding 0x66 gives 0x100, so the result is 0 with Z and C set.
    // With 0x8A the upper digit is still valid after the carry from the lower one, so only 6 is
    // added, giving 0x90.
    uint8_t a, cc, r, f;
  } cases[] = {
      {0x00, fC, 0x60, fC},       // $80+$80: carry kept
      {0x22, fC, 0x82, fN | fC},  // $91+$91
      {0x0A, 0, 0x10, 0},        {0x9A, 0, 0x00, fZ | fC}, {0x15, fH, 0x1B, 0}, {0x8A, 0, 0x90, fN},
  };
  for (const auto& c : cases) {
    alu8 r = daa8(c.a, c.cc);
    EXPECT_EQ(r.r, c.r) << std::hex << int(c.a);
    EXPECT_EQ(r.f, c.f) << std::hex << int(c.a);
  }
  // No case above expects V in the flags daa8 returns, so the mask decides its fate. An engine
  // that stores through the first mask clears V, and one that uses the second leaves the old V in
  // place.
  EXPECT_TRUE(daa_flags_clear_v & fV);
  EXPECT_FALSE(daa_flags_keep_v & fV);
}

}  // namespace

// PROM source assemblers: image layout and errors that name the line.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "display_list.h"
#include "prom_source.h"

namespace {

TEST(state_prom_source, entries_wildcards_and_sequences) {
  const char* text =
      "; comment line\n"
      "halted  *    *      IDLE0\n"
      "running *    IDLE0  idle1   ; case-insensitive\n"
      "running *    1      LATCH1\n"
      "running scal 9      $0c\n"
      "sequence JMP LATCH1 LATCH0 STROBE2 LATCH1\n"
      "running 4    *      7\n"
      "running 4    7      STROBE3\n";
  std::array<uint8_t, 256> image{};
  std::string error;
  ASSERT_EQ(assemble_state_prom({"t.avg", text}, image, error), 0) << error;
  EXPECT_EQ(image[0x00], 0);
  // An entry's address is the running flag in bit 7, the opcode in bits 6-4 and the current state
  // in bits 3-0; its value is the next state. No line names opcode 5, so 0xD0 and 0xD1 are filled
  // through the "*" lines alone.
  EXPECT_EQ(image[0x80 | (5 << 4) | 0], 1);
  EXPECT_EQ(image[0x80 | (5 << 4) | 1], 9);
  EXPECT_EQ(image[0x80 | (3 << 4) | 9], 12);
  // The four states after JMP make three entries, each state leading to the one after it: 9 to 8,
  // 8 to 14 and 14 to 9.
  EXPECT_EQ(image[0x80 | (7 << 4) | 9], 8);
  EXPECT_EQ(image[0x80 | (7 << 4) | 8], 14);
  EXPECT_EQ(image[0x80 | (7 << 4) | 14], 9);
  EXPECT_EQ(image[0x80 | (4 << 4) | 3], 7);
  // A line for one state may overlap a "*" line without counting as a duplicate: state 7 takes
  // STROBE3 while state 3 keeps the wildcard's 7.
  EXPECT_EQ(image[0x80 | (4 << 4) | 7], 15);
  EXPECT_EQ(image[0x80 | (7 << 4) | 3], 0) << "never named";
}

// The demo PROM built by the build: every opcode starts with latch 1 from IDLE1.
TEST(state_prom_source, demo_image_fetches_every_opcode) {
  const std::vector<uint8_t> prom = read_binary(CORVANE_AVGPROM_IMAGE);
  ASSERT_EQ(prom.size(), 256u);
  for (int op = 0; op < 8; ++op) {
    EXPECT_EQ(prom[0x80 | (op << 4) | 1], 9) << "op " << op;
    // Bit 7 clear selects the halted half, where state 15 must lead back to IDLE0 whatever the
    // opcode.
    EXPECT_EQ(prom[0x00 | (op << 4) | 15], 0) << "op " << op;
  }
}

TEST(state_prom_source, errors_name_the_line) {
  struct row {
    const char* text;
    const char* error;
  };
  // In the sequence row, LATCH0 already leads to LATCH3, so the second line's exact entry for it
  // clashes.
  const row rows[] = {
      {"running VCTR IDLE0 LATCH1\nrunning FOO 0 0\n", "t.avg:2: unknown opcode 'FOO'"},
      {"running VCTR IDLE9 LATCH1\n", "t.avg:1: unknown state 'IDLE9'"},
      {"running VCTR 0 *\n", "t.avg:1: unknown state '*'"},
      {"running VCTR 0 16\n", "t.avg:1: unknown state '16'"},
      {"running VCTR 0\n", "t.avg:1: expected 'running OP STATE NEXT'"},
      {"sequence VCTR LATCH1 LATCH0 LATCH3\nrunning VCTR LATCH0 IDLE0\n", "t.avg:2: entry VCTR LATCH0 given twice"},
      {"sequence * LATCH1 LATCH0\n", "t.avg:1: sequence needs one opcode, not '*'"},
      {"draw VCTR 0 0\n", "t.avg:1: unknown line kind 'draw' (halted, running or sequence)"},
  };
  for (const row& r : rows) {
    std::array<uint8_t, 256> image{};
    std::string error;
    EXPECT_EQ(assemble_state_prom({"t.avg", r.text}, image, error), 1) << r.text;
    EXPECT_EQ(error, r.error);
  }
}

TEST(mathbox_source, layout_of_one_microinstruction) {
  std::array<uint8_t, 4096> image{};
  std::string error;
  ASSERT_EQ(
      assemble_mathbox({{"a.mbx", " org $10\nx: lda ldb mac clr inc hlt sta lac $5A\n LDA ma+3\n"}}, image, error), 0)
      << error;
  // Each microinstruction is spread over four 1024-byte pages, one nibble in each. The eight
  // mnemonics together set all eight bits of the first two pages.
  EXPECT_EQ(image[0x10], 0x0F);
  EXPECT_EQ(image[0x410], 0x0F);
  // $5A splits into 5 here and $A in the last page; bit 3 marks the operand as direct.
  EXPECT_EQ(image[0x810], 0x08 | 0x05);  // direct, address bits 6-4
  EXPECT_EQ(image[0xC10], 0x0A);
  EXPECT_EQ(image[0x11], 0x08);  // LDA
  EXPECT_EQ(image[0x411], 0x00);
  EXPECT_EQ(image[0x811], 0x00);  // indirect
  EXPECT_EQ(image[0xC11], 0x03);
  // Unwritten: HLT, direct word 0.
  EXPECT_EQ(image[0x12], 0x00);
  EXPECT_EQ(image[0x412], 0x04);
  EXPECT_EQ(image[0x812], 0x08);
}

TEST(mathbox_source, errors_name_the_file_and_line) {
  struct row {
    const char* second;  // a second source after a valid first one at 0-1
    const char* error;
  };
  const row rows[] = {
      {" org 1\n nop\n", "b.mbx:2: microinstruction 1 written twice"},
      {" org 1024\n", "b.mbx:1: org needs an address 0-1023"},
      {" org 8\n lda 128\n", "b.mbx:2: direct word address 128 is beyond 0-127"},
      {" org 8\n lda ma+4\n", "b.mbx:2: indirect operand is MA+0 to MA+3, not 'ma+4'"},
      {" org 8\n jmp 3\n", "b.mbx:2: unknown mnemonic 'jmp'"},
      {" org 8\n lda 3 4\n", "b.mbx:2: unexpected '4' after the operand"},
      {" org 6\n entry\n nop\n", "b.mbx:3: entry at 6 is not a multiple of 4"},
      {" org 1023\n nop\n nop\n", "b.mbx:3: microprogram runs past address 1023"},
      {"9x: nop\n", "b.mbx:1: bad label '9x'"},
      {" org 8\n lda foo\n", "b.mbx:2: unknown mnemonic or operand 'foo'"},
  };
  for (const row& r : rows) {
    std::array<uint8_t, 4096> image{};
    std::string error;
    EXPECT_EQ(assemble_mathbox({{"a.mbx", " org 0\n nop\n nop\n"}, {"b.mbx", r.second}}, image, error), 1) << r.second;
    EXPECT_EQ(error, r.error);
  }
}

}  // namespace

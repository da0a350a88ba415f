// The wide-screen variants of a program description on the interpreted cores: reading the variant
// lines, finding their instructions by walking each routine, the byte changes both ways and the
// doubled reads.
#include "machine/corvane/wide_variants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "m6809/asm.h"

namespace {

TEST(WideVariants, VariantLinesAreReadWithTheirPlacesAndValues) {
  const char* text =
      "# a description\nprogram corvane_x\nmap main\nentry $8000\n"
      "variant $AEBD imm16 -390 -640   # negative decimal\n"
      "variant 0:$761D imm16 $1E20 $1D76\n"
      "variant 1:$7D9A double16 $5070\n";
  std::vector<wide_variant> v;
  std::string name, error;
  ASSERT_TRUE(read_wide_variants(text, v, name, error)) << error;
  EXPECT_EQ(name, "corvane_x");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].bank, 0);
  EXPECT_EQ(v[0].routine, 0xAEBD);
  EXPECT_FALSE(v[0].doubles);
  EXPECT_EQ(v[0].from, 0x10000 - 390);
  EXPECT_EQ(v[0].to, 0x10000 - 640);
  EXPECT_EQ(v[1].routine, 0x761D);
  EXPECT_EQ(v[1].to, 0x1D76);
  EXPECT_EQ(v[2].bank, 1);
  EXPECT_TRUE(v[2].doubles);
  EXPECT_EQ(v[2].from, 0x5070);

  const struct {
    const char* line;
    bool ok;
  } cases[] = {
      {"variant $8000 imm16 65535 -32768\n", true},  // the word's limits
      {"variant $8000 imm16 65536 0\n", false},      // one past them
      {"variant $8000 imm16 -32769 0\n", false},    {"variant 1:$6000 double16 $5070\n", true},
      {"variant 1:$8000 double16 $5070\n", false},  // bank 1 only at $6000-$7FFF
      {"variant $8000 imm16 $10\n", false},         {"variant $8000 triple16 $10\n", false},
      {"variant $zz imm16 1 2\n", false},
  };
  for (const auto& c : cases) {
    std::vector<wide_variant> out;
    std::string n, e;
    EXPECT_EQ(read_wide_variants(c.line, out, n, e), c.ok) << c.line;
    if (!c.ok) {
      EXPECT_EQ(e.rfind("line 1: ", 0), 0u) << e;
    }
  }
}

// A routine with immediates on both arms of a branch, after a call, and past its return; a
// routine it calls with the same immediate; a doubled read in the second bank.
const char* const program = R"(
        ORG   $8000
WIDEN   LDD   #390
        CMPA  #$01            ; 8-bit: never a 16-bit immediate
        BEQ   ARM
        CMPX  #390
        JSR   OTHER
        LDX   #391            ; one past the value
        RTS
ARM     ADDD  #390
        BRA   DONE
        LDD   #390            ; not reached
DONE    RTS
        LDD   #390            ; past the return
OTHER   LDY   #390            ; a routine of its own, reached only by a call
        RTS
        ORG   $FFFE
        FDB   WIDEN
)";

TEST(WideVariants, ImmediatesAreFoundAlongTheRoutinesPathsOnly) {
  const m6809::asm_result a = m6809::assemble_text("widen.asm", program);
  ASSERT_TRUE(a.ok()) << m6809::format_error(a.errors.front());
  std::vector<uint8_t> main = a.image, bank1(0x2000, 0xFF);
  const std::vector<wide_variant> variants{{0, 0x8000, false, 390, 640}};
  wide_plan plan;
  std::string why;
  ASSERT_TRUE(plan_wide_variants(variants, main.data(), bank1.data(), plan, why)) << why;
  // LDD #390 at $8000, CMPX #390 at $8007, ADDD #390 at $8011: their operands.
  std::vector<uint16_t> at;
  for (const wide_bytes& b : plan.bytes) at.push_back(b.address);
  std::sort(at.begin(), at.end());
  EXPECT_EQ(at, (std::vector<uint16_t>{0x8001, 0x8008, 0x8012}));
  EXPECT_TRUE(plan.reads.empty());

  apply_wide_bytes(plan, true, main.data(), bank1.data());
  EXPECT_EQ(main[0x8001], 640 >> 8);
  EXPECT_EQ(main[0x8002], 640 & 0xFF);
  EXPECT_EQ(main[0x8012], 640 >> 8);
  EXPECT_EQ(main[0x801F], 390 >> 8);  // OTHER's LDY #390 stays
  apply_wide_bytes(plan, false, main.data(), bank1.data());
  EXPECT_EQ(main, a.image);  // back to the ROM's bytes

  // A variant whose value the routine does not hold: the set is not the description's.
  ASSERT_FALSE(plan_wide_variants({{0, 0x8000, false, 392, 640}}, main.data(), bank1.data(), plan, why));
  EXPECT_NE(why.find("0:$8000"), std::string::npos) << why;
}

TEST(WideVariants, DoubledReadsAreTheInstructionsReadingTheWord) {
  const m6809::asm_result a = m6809::assemble_text("cull.asm", R"(
        ORG   $6000
CULL    LDD   $5072
        SUBD  $5070           ; doubled
        LDA   $5070           ; 8 bits: not doubled
        STD   $5070           ; a store: not doubled
        RTS
        ORG   $FFFE
        FDB   $8000
)");
  ASSERT_TRUE(a.ok()) << m6809::format_error(a.errors.front());
  // The code sits in the second bank; bank 0 at $6000 holds other bytes.
  std::vector<uint8_t> bank1(a.image.begin() + 0x6000, a.image.begin() + 0x8000);
  std::vector<uint8_t> main(0x10000, 0x12);
  wide_plan plan;
  std::string why;
  ASSERT_TRUE(plan_wide_variants({{1, 0x6000, true, 0x5070, 0}}, main.data(), bank1.data(), plan, why)) << why;
  ASSERT_EQ(plan.reads.size(), 1u);
  EXPECT_EQ(plan.reads[0].bank, 1);
  EXPECT_EQ(plan.reads[0].at, 0x6003);
  EXPECT_TRUE(plan.bytes.empty());
  // The word 0x4321 reads as 0x8642; 0xC001 as 0x8002 (the top bit goes, as in a 16-bit shift).
  std::vector<uint8_t> memory(0x10000, 0);
  for (const auto& [word, twice] :
       {std::pair<uint16_t, uint16_t>{0x4321, 0x8642}, {0xC001, 0x8002}, {0x0080, 0x0100}}) {
    memory[0x5070] = static_cast<uint8_t>(word >> 8);
    memory[0x5071] = static_cast<uint8_t>(word);
    EXPECT_EQ(doubled_byte(plan.reads[0], 0x5070, memory.data()), twice >> 8) << word;
    EXPECT_EQ(doubled_byte(plan.reads[0], 0x5071, memory.data()), twice & 0xFF) << word;
  }
  // In bank 0 the routine is not there.
  EXPECT_FALSE(plan_wide_variants({{0, 0x6000, true, 0x5070, 0}}, main.data(), bank1.data(), plan, why));
}

}  // namespace

// Assembler: encodings and form selection, directives, errors, and the round trip through the
// disassembler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "m6809/asm.h"
#include "m6809/disasm.h"
#include "machine/cpu6809/opcodes.h"

namespace {

// Upper case without separators, to match the strings in the tables: the bytes 0x86, 0x12 give
// "8612".
std::string hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  char buf[4];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    s += buf;
  }
  return s;
}

// The bytes the source set, in address order from `from`.
std::vector<uint8_t> bytes_from(const m6809::asm_result& r, unsigned from) {
  std::vector<uint8_t> out;
  // Stops at the first address the source did not set, so a gap left by RMB hides what follows it.
  // An unset start address gives an empty result.
  for (unsigned a = from; a < 0x10000 && r.written[a]; ++a) out.push_back(r.image[a]);
  return out;
}

std::string errors_of(const m6809::asm_result& r) {
  std::string s;
  for (const auto& e : r.errors) s += m6809::format_error(e) + "\n";
  return s;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The source may hold several lines, and the comparison begins at the first byte actually written.
struct encoding_case {
  const char* source;  // placed after " ORG $2000"
  const char* bytes;   // hex of what is assembled at $2000
};

// Encodings worked out by hand from the MC6809 datasheet.
const encoding_case encodings[] = {
    {" LDA #$12", "8612"},
    {" LDA #-1", "86FF"},
    {" LDD #$1234", "CC1234"},
    {" LDA $12", "9612"},  // SETDP 0 by default: direct chosen
    {" LDA $1234", "B61234"},
    {" LDA >$12", "B60012"},  // forced extended
    {" LDA <$12", "9612"},
    {" SETDP $20\n LDA $2034", "9634"},  // direct page follows SETDP
    {" SETDP $20\n LDA $12", "B60012"},
    {" LDA ,X", "A684"},
    {" LDA 0,X", "A684"},  // zero offset takes the no-offset form
    {" LDA 15,Y", "A62F"},
    {" LDA -16,U", "A650"},
    {" LDA 16,S", "A6E810"},
    {" LDA -129,X", "A689FF7F"},
    {" LDA <<0,X", "A600"},
    {" LDA <3,X", "A68803"},
    {" LDA >3,X", "A6890003"},
    {" LDA ,X+", "A680"},
    {" LDA ,X++", "A681"},
    {" LDA ,-Y", "A6A2"},
    {" LDA ,--S", "A6E3"},
    {" LDA B,U", "A6C5"},
    {" LDA A,X", "A686"},
    {" LDA D,Y", "A6AB"},
    {" LDA [,X]", "A694"},
    {" LDA [,X++]", "A691"},
    {" LDA [5,Y]", "A6B805"},  // no 5-bit form when indirect
    {" LDA [$1234]", "A69F1234"},
    {" LDA *,PCR", "A68CFD"},  // offset from the end of the instruction
    {" LDA $2100,PCR", "A68D00FC"},
    {" LDA 5,PC", "A68C05"},
    {" LEAX 1,X", "3001"},
    {" LEAS -2,S", "327E"},
    {" TFR A,B", "1F89"},
    {" EXG X,Y", "1E12"},
    {" TFR 6,X", "1F61"},  // undefined register codes written as numbers
    {" PSHS A,B,X,PC", "3496"},
    {" PSHS D,CC", "3407"},
    {" PULU S,Y", "3760"},
    {" PSHU #$FF", "36FF"},
    {" BRA *", "20FE"},
    {" BNE *+2", "2600"},
    {" LBRA *", "16FFFD"},
    {" LBEQ *", "1027FFFC"},
    {" BSR *+$81", "8D7F"},
    {" LBSR $2000", "17FFFD"},
    {" LSL ,X", "6884"},  // aliases
    {" BHS *", "24FE"},
    {" LBLO *", "1025FFFC"},
    {" CMPD #1", "10830001"},
    {" CMPU $1234", "11B31234"},
    {" LDS 2,X", "10EE02"},
    {" SWI2\n SWI3", "103F113F"},
    {" ANDCC #$EF\n CWAI #$FF", "1CEF3CFF"},
    {" FCB 1,-1,'A,\"hi\"", "01FF416869"},
    {" FDB $1234,-2", "1234FFFE"},
    {" FCC /a;b/", "613B62"},  // ';' inside FCC is text
    {" FILL $E5,3", "E5E5E5"},
    {" LDA #(2+3)*4-1", "8613"},
    {" LDA #1<<4|3&2", "8612"},
    {" LDA #$F0>>4^1", "860E"},
    {" LDA #%1010+~0+1", "860A"},
    {" LDA #-(-3)", "8603"},
    {" LDA #10/3", "8603"},
    {" LDX #* ; the location counter", "8E2000"},
    {" LDA FWD\nFWD EQU $12", "B60012"},  // forward reference: long form
    {"lbl LDA lbl", "B62000"},
    {"a\n.l BRA .l\nb\n.l BRA .l", "20FE20FE"},  // local labels are scoped
    {"v SET 1\n FCB v\nv SET v+1\n FCB v", "0102"},
    {" RMB 2\n FCB 7", "07"},
};

// Each source is assembled alone at $2000, which fixes the relative offsets. In " LDA *,PCR" the
// three-byte instruction ends at $2003, so the offset is -3, or FD. For $2100 the short form would
// need +253, beyond the signed 8-bit limit of 127, so the four-byte form is chosen with $2100 -
// $2004 = $00FC.
TEST(Assembler, EncodesEveryModeAndPicksTheShortestForm) {
  for (const auto& c : encodings) {
    std::string src = std::string(" ORG $2000\n") + c.source + "\n";
    m6809::asm_result r = m6809::assemble_text("t.asm", src);
    ASSERT_TRUE(r.ok()) << c.source << "\n" << errors_of(r);
    // Skips space reserved at the start: in " RMB 2\n FCB 7" the first written byte is at $2002.
    // If nothing was written the search ends at 0x10000 and the byte string is empty.
    unsigned first = 0x2000;
    while (first < 0x10000 && !r.written[first]) ++first;
    EXPECT_EQ(hex(bytes_from(r, first)), c.bytes) << c.source;
  }
}

// The `written` flags tell a gap from a stored $FF. RMB reserves $11 and $12 here, so the second
// FCB lands at $13.
TEST(Assembler, UnsetBytesAreFFAndRmbLeavesThemUnset) {
  m6809::asm_result r = m6809::assemble_text("t.asm", " ORG $10\n FCB 1\n RMB 2\n FCB 2\n");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.image[0x0F], 0xFF);
  EXPECT_EQ(r.image[0x10], 1);
  EXPECT_FALSE(r.written[0x11]);
  EXPECT_EQ(r.image[0x11], 0xFF);
  EXPECT_EQ(r.image[0x13], 2);
}

// The main file includes sub/a.inc, which in turn names b.inc without a folder. That name has to
// resolve to top/sub/b.inc, beside the file that asked for it, and not to top/b.inc.
TEST(Assembler, IncludeResolvesAgainstTheIncludingFilesFolder) {
  std::map<std::string, std::string> files = {
      {"top/main.asm", " ORG $100\n INCLUDE \"sub/a.inc\"\n FCB VAL\n"},
      {"top/sub/a.inc", " INCLUDE b.inc\nVAL EQU 7\n"},
      {"top/sub/b.inc", " FCB 1\n"},
  };
  m6809::asm_options opt;
  std::vector<std::string> asked;
  // Serves the files from the map instead of the disk and records every path asked for, so that
  // the test can check the resolved name itself.
  opt.read_file = [&](const std::string& path, std::string& text) {
    asked.push_back(path);
    auto it = files.find(path);
    if (it == files.end()) return false;
    text = it->second;
    return true;
  };
  m6809::asm_result r = m6809::assemble_file("top/main.asm", opt);
  ASSERT_TRUE(r.ok()) << errors_of(r);
  // 01 comes from the innermost file; 07 is VAL, defined in an included file and used by the main
  // one after the include.
  EXPECT_EQ(hex(bytes_from(r, 0x100)), "0107");
  EXPECT_NE(std::find(asked.begin(), asked.end(), "top/sub/b.inc"), asked.end());
}

struct error_case {
  const char* source;
  int line;
  const char* message;  // a part of the expected message
};

// Range cases sit beyond the limit. A short branch counts from the end of its two bytes, so " BRA
// *-127" needs -129, one below the lowest offset of -128, while " BRA *+200" needs +198 against a
// highest of 127.
const error_case error_cases[] = {
    {" BRA *+200", 1, "out of short range"},
    {" BRA *-127", 1, "out of short range"},
    {" LDA FOO", 1, "undefined symbol 'FOO'"},
    {"x NOP\nx NOP", 2, "already defined"},
    {" STA #1", 1, "no immediate mode"},
    {" LDA [,X+]", 1, "not valid indirect"},
    {" LDA ,Q", 1, "unknown index register"},
    {" TFR A,Q", 1, "unknown register"},
    {" PSHS S", 1, "cannot move its own stack"},
    {" PSHS A,A", 1, "listed twice"},
    {" LDA #256", 1, "out of 8-bit range"},
    {" LDX #$10000", 1, "out of 16-bit range"},
    {" LDA #1/0", 1, "division by zero"},
    {" LDA #1<<70", 1, "shift count"},
    {" FROB 1", 1, "unknown instruction"},
    {" NOP 1", 1, "takes no operand"},
    {" LDA", 1, "needs an operand"},
    {" FCB 300", 1, "out of byte range"},
    {" FCC \"abc", 1, "unterminated"},
    {" ORG $FFFF\n FDB 1", 2, "passes $FFFF"},
    {" ORG FWD\nFWD NOP", 1, "known at this point"},
    {" LDA <$1234", 1, "not in the direct page"},
    {" LDA <<20,X", 1, "out of 5-bit range"},
    {" LDA [<<1,X]", 1, "cannot be indirect"},
    {" INCLUDE \"missing.inc\"", 1, "cannot read include file"},
    {" EQU 5", 1, "needs a label"},
    {"1abc NOP", 1, "label must start"},
    {" LDA #(1", 1, "missing ')'"},
    {" LDA #$", 1, "missing digits"},
    {" LDA 5,X+", 1, "take no offset"},
    {".l NOP", 1, "before any ordinary label"},
};

// Only the first error of each source is compared, so follow-on errors do not matter. The message
// is matched in part, which lets its wording grow around the expected words.
TEST(Assembler, ErrorsNameFileAndLineAndLeaveNoImage) {
  for (const auto& c : error_cases) {
    m6809::asm_result r = m6809::assemble_text("bad.asm", c.source);
    ASSERT_FALSE(r.ok()) << c.source;
    const auto& e = r.errors.front();
    EXPECT_EQ(e.file, "bad.asm") << c.source;
    EXPECT_EQ(e.line, c.line) << c.source << ": " << e.message;
    EXPECT_NE(e.message.find(c.message), std::string::npos) << c.source << ": got \"" << e.message << "\"";
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // formatted error begins with file, line and separators.
    EXPECT_EQ(m6809::format_error(e).rfind("bad.asm:" + std::to_string(c.line) + ": ", 0), 0u);
  }
}

TEST(Assembler, ErrorsInsideAnIncludedFileNameThatFile) {
  m6809::asm_options opt;
  opt.read_file = [](const std::string& path, std::string& text) {
    text = path == "src/main.asm" ? " NOP\n INCLUDE lib/part.inc\n BRA nowhere\n" : " NOP\n LDA #300\n";
    return true;
  };
  m6809::asm_result r = m6809::assemble_file("src/main.asm", opt);
  ASSERT_EQ(r.errors.size(), 2u) << errors_of(r);
  EXPECT_EQ(m6809::format_error(r.errors[0]), "src/lib/part.inc:2: immediate value out of 8-bit range");
  EXPECT_EQ(m6809::format_error(r.errors[1]), "src/main.asm:3: undefined symbol 'nowhere'");
}

// Each read returns the same line that includes the file again, so only the assembler's own cycle
// check can end this.
TEST(Assembler, IncludeCycleIsAnErrorNotARecursion) {
  m6809::asm_options opt;
  opt.read_file = [](const std::string&, std::string& text) {
    text = " INCLUDE self.asm\n";
    return true;
  };
  m6809::asm_result r = m6809::assemble_file("self.asm", opt);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.errors.front().message.find("includes itself"), std::string::npos);
}

TEST(Assembler, IncludeFanOutIsBounded) {
  // Each level includes the next one ten times: 10^8 lines if nothing stopped it.
  m6809::asm_options opt;
  // The level is read from the name: "L3" gives 3 and includes "L4" ten times, until level 8 holds
  // only comments. No file includes itself, even indirectly, so the cycle check cannot stop this
  // and the limit on source lines has to.
  opt.read_file = [](const std::string& path, std::string& text) {
    int level = path == "top.asm" ? 0 : std::stoi(path.substr(1));
    text.clear();
    for (int i = 0; i < 10; ++i) text += level < 8 ? " INCLUDE L" + std::to_string(level + 1) + "\n" : "* leaf\n";
    return true;
  };
  m6809::asm_result r = m6809::assemble_file("top.asm", opt);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.errors.front().message.find("source lines"), std::string::npos) << r.errors.front().message;
}

// Every row of the instruction table appears in the program; its bytes disassemble back to the
// program's own lines, and those lines assemble to the same bytes again.
TEST(Assembler, EveryInstructionRoundTripsThroughTheDisassembler) {
  const std::string path = std::string(CORVANE_SOURCE_DIR) + "/tests/tools/m6809/data/every_instruction.asm";
  m6809::asm_result r = m6809::assemble_file(path);
  ASSERT_TRUE(r.ok()) << errors_of(r);

  // What remains after blank lines, comments and ORG is one instruction per line with leading
  // spaces removed. The text must match the disassembler's output exactly, spacing included, and
  // the instructions must follow each other from $4000 without gaps.
  std::vector<std::string> lines;
  std::istringstream in(read_text(path));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '*' || line.find("ORG") != std::string::npos) continue;
    lines.push_back(line.substr(line.find_first_not_of(' ')));
  }
  std::set<std::pair<int, int>> seen;
  std::string redo = " ORG $4000\n";
  unsigned pc = 0x4000;
  for (const auto& expected : lines) {
    // The address advances by the size the disassembler reports, so one wrong size puts all later
    // lines out of step with the program.
    m6809::disassembly d = m6809::disassemble(&r.image[pc], 0x10000 - pc, static_cast<uint16_t>(pc));
    ASSERT_TRUE(d.documented) << expected;
    EXPECT_EQ(d.text, expected) << "at $" << std::hex << pc;
    // A first byte of $10 or $11 selects the second or third opcode page, and the opcode is then
    // the next byte. The bytes 10 27 FF FC are recorded as page 1, opcode $27.
    int page = r.image[pc] == 0x10 ? 1 : r.image[pc] == 0x11 ? 2 : 0;
    seen.insert({page, r.image[pc + (page ? 1 : 0)]});
    redo += " " + d.text + "\n";
    pc += static_cast<unsigned>(d.size);
  }
  // The set drops repeats, such as one opcode used with several operands, so its size counts
  // distinct opcodes. A new row in the instruction table therefore needs a line in the program as
  // well.
  EXPECT_EQ(seen.size(), m6809::opcode_row_count) << "rows of the table missing from the program";
  m6809::asm_result again = m6809::assemble_text("redo.asm", redo);
  ASSERT_TRUE(again.ok()) << errors_of(again);
  EXPECT_EQ(hex(bytes_from(again, 0x4000)), hex(bytes_from(r, 0x4000)));
}

// An empty string from the namer means that the address has no name, and it is then printed as a
// number, as in "JMP $3000". The relative cases all lead to $2000: 20 FE ends at $2002 and goes
// back 2, while A6 8C FD ends at $2003 and goes back 3.
TEST(Disassembler, NamesAddressesThroughTheNamer) {
  auto namer = [](uint16_t a) { return a == 0x2000 ? std::string("L_2000") : std::string(); };
  struct {
    std::vector<uint8_t> bytes;
    const char* text;
  } cases[] = {
      {{0x20, 0xFE}, "BRA L_2000"},           {{0x10, 0x27, 0xFF, 0xFC}, "LBEQ L_2000"},
      {{0x7E, 0x20, 0x00}, "JMP L_2000"},     {{0xAD, 0x9F, 0x20, 0x00}, "JSR [L_2000]"},
      {{0xA6, 0x8C, 0xFD}, "LDA L_2000,PCR"}, {{0x7E, 0x30, 0x00}, "JMP $3000"},
  };
  for (const auto& c : cases) EXPECT_EQ(m6809::disassemble(c.bytes.data(), c.bytes.size(), 0x2000, namer).text, c.text);
}

// Random byte strings: whatever the disassembler calls an instruction assembles back to exactly
// those bytes.
TEST(Disassembler, RandomBytesReassembleExactly) {
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  std::string src;
  std::vector<std::vector<uint8_t>> expect;
  int documented = 0;
  for (int i = 0; i < 4000; ++i) {
    // Five bytes hold the longest form: prefix, opcode, postbyte and a 16-bit offset.
    uint8_t buf[5];
    for (auto& b : buf) b = static_cast<uint8_t>(rng());
    // Every third string gets a prefix of $10 or $11, which a random first byte would give only 2
    // times in 256.
    if (i % 3 == 0) buf[0] = 0x10 + (rng() & 1);
    m6809::disassembly d = m6809::disassemble(buf, 5, 0x3000);
    ASSERT_GE(d.size, 1);
    ASSERT_LE(d.size, 5);
    // Byte strings that are not documented instructions are skipped, as no exact way back is
    // promised for them.
    if (!d.documented) continue;
    ++documented;
    m6809::asm_result r = m6809::assemble_text("d.asm", " ORG $3000\n " + d.text + "\n");
    ASSERT_TRUE(r.ok()) << "seed " << seed << ": " << d.text << "\n" << errors_of(r);
    // The register bits of the PC-relative postbytes are "don't care"; the assembler writes 0.
    std::vector<uint8_t> want(buf, buf + d.size);
    // The postbyte follows the opcode, so a prefix moves it from index 1 to index 2.
    std::size_t pb = (buf[0] == 0x10 || buf[0] == 0x11) ? 2 : 1;
    // Clears bits 5 and 6, the register field, and keeps the indirect bit: a postbyte of $EC
    // becomes the $8C that the assembler writes.
    if (d.operand.find(",PCR") != std::string::npos) want[pb] &= 0x9F;
    EXPECT_EQ(hex(bytes_from(r, 0x3000)), hex(want)) << "seed " << seed << ": " << d.text;
  }
  // Keeps the test from passing by skipping nearly everything: over half of the 4000 strings must
  // have been checked.
  EXPECT_GT(documented, 2000);
}

}  // namespace

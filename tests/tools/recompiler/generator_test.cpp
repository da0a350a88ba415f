// The generator on small programs: description errors, translation errors that name the place,
// direct-page tracking, flag liveness, the unwind rule, variants and the fingerprint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "m6809/asm.h"
#include "recompiler/analysis.h"
#include "recompiler/description.h"
#include "recompiler/emit.h"

namespace {

// Result of one run through the generator. When ok is false, error holds the message of the stage
// that stopped, and code must not be relied on.
struct generated {
  bool ok = false;
  std::string error;
  // Kept beside the text so that tests can check what the analysis concluded about a routine as
  // well as the code emitted from it.
  recomp::analysis an;
  std::string code;  // all output files, concatenated
};

// Runs assembler, description parser, analysis and emitter in that order and returns at the first
// stage that fails. Tests of bad input therefore see that stage's message alone in error. Without
// bank1 the program has no second-bank image, which the "second bank missing" case depends on.
generated generate(const std::string& source, const std::string& desc_text, std::vector<uint8_t>* bank1 = nullptr) {
  generated g;
  m6809::asm_result a = m6809::assemble_text("test.asm", source);
  if (!a.ok()) {
    g.error = "assembly failed: " + m6809::format_error(a.errors.front());
    return g;
  }
  // Static, so the pointer stored in prog.desc does not refer to a local that dies with the call.
  // Every call parses into this same object, so nothing may count on the description of an earlier
  // call.
  static recomp::description d;
  if (!recomp::parse_description(desc_text, "test.desc", d, g.error)) return g;
  recomp::program prog;
  prog.desc = &d;
  prog.images.main = a.image;
  if (bank1) prog.images.bank1 = *bank1;
  if (!recomp::analyse(prog, g.an, g.error)) return g;
  std::vector<recomp::output_file> files;
  if (!recomp::emit_program(prog, g.an, 2, files, g.error)) return g;
  for (const auto& f : files) g.code += f.text;
  g.ok = true;
  return g;
}

// The text of one generated routine.
std::string routine_text(const std::string& code, const std::string& fn) {
  // Routines are found by function name, which is L and the address in hex: the routine at $8000
  // is L8000.
  const size_t at = code.find("void " + fn + "() {");
  // An unknown name gives an empty string, in which no search succeeds. A test that a text is
  // absent therefore means something only if the routine is known to exist.
  if (at == std::string::npos) return "";
  // The text ends before the first closing brace that stands alone at the start of a line, so
  // braces of indented inner blocks do not cut it short.
  return code.substr(at, code.find("\n}\n", at) - at);
}

// Places the address of START in the reset vector. Every source that appends this must define that
// label, and since it moves the origin to $FFFE it belongs at the end.
const char* vectors = " ORG $FFFE\n FDB START\n";

TEST(Description, MalformedLinesNameFileAndLine) {
  struct row {
    const char* text;
    // Only a part of the expected error, since it is searched for and not compared whole. The row
    // without a program line expects no line number, because the fault belongs to the file and not
    // to one of its lines.
    const char* message;
  } rows[] = {
      {"program p\nbogus 1\n", "test.desc:2: unknown keyword 'bogus'"},
      {"program p\ntable $6044\n", "test.desc:2: 'table' takes 2-3 arguments"},
      {"program p\ndp $8000 300\n", "test.desc:2: DP value '300' is out of range"},
      {"program p\nentry 1:$9000\n", "test.desc:2: '1:$9000': bank 1 exists only at $6000-$7FFF"},
      {"program p\nentry $8000 9lives\n", "test.desc:2: label '9lives' must start with a letter"},
      {"program p\nmap banked\n", "test.desc:2: unknown memory map 'banked'"},
      {"program p\nvariant $8000 imm16 $10\n", "test.desc:2: 'variant ROUTINE imm16' takes"},
      {"program p\ninclude shell/platform.h\n",
       "test.desc:2: 'include' is no longer accepted: generated code includes only its runtime header"},
      {"program p\nmap main\nwidescreen plat_widescreen()\n",
       "test.desc:3: 'widescreen' is no longer accepted: wide-screen variants read the runtime's widescreen()"},
      {"program p\nwidescreen\n", "test.desc:2: 'widescreen' is no longer accepted"},
      {"map main\n", "test.desc: no 'program NAME' line"},
      {"program 1p\n", "test.desc:1: program name '1p' must be a C++ identifier"},
      {"program p\nentry $zz\n", "test.desc:2: '$zz' is not a number"},
      {"program p\nruntime-namespace sound::9x\n",
       "test.desc:2: runtime namespace 'sound::9x' must be a C++ namespace name"},
  };
  for (const row& r : rows) {
    // A new description for each row, so that nothing parsed from one malformed text can affect
    // the next.
    recomp::description d;
    std::string error;
    EXPECT_FALSE(recomp::parse_description(r.text, "test.desc", d, error)) << r.text;
    EXPECT_NE(error.find(r.message), std::string::npos) << "got: " << error;
  }
}

TEST(Generator, UntranslatableProgramsStopWithTheAddress) {
  struct row {
    const char* name;
    std::string source;
    const char* desc;
    // Text the error must contain. In "DP conflict", S1 is called once before DP is loaded and
    // once with DP = $50, so no single page is right for its LDA <$10. In "undefined opcode", the
    // message also gives $8000, the instruction from which the bad byte was reached.
    const char* message;
  } rows[] = {
      {"unknown DP", std::string(" ORG $8000\nSTART LDA #1\n JMP [$9000]\n ORG $8100\nENT LDA <$10\n RTS\n") + vectors,
       "program p\nentry $8100\n", "$8100: LDA <$10: the direct page is not known here"},
      {"DP conflict",
       std::string(" ORG $8000\nSTART BSR S1\n LDA #$50\n TFR A,DP\n BSR S1\n SWI\nS1 LDA <$10\n RTS\n") + vectors,
       "program p\n", "the direct page is not known here"},
      {"CWAI", std::string(" ORG $8000\nSTART CWAI #$EF\n") + vectors, "program p\n",
       "$8000: CWAI has no operation in the runtime"},
      {"SWI2", std::string(" ORG $8000\nSTART NOP\n SWI2\n") + vectors, "program p\n", "$8001: SWI2 has no operation"},
      {"entry in data", std::string(" ORG $8000\nSTART SWI\n ORG $9000\n FCB $01\n") + vectors,
       "program p\nentry $9000\n", "$9000: routine entry is not code"},
      {"undefined opcode", std::string(" ORG $8000\nSTART NOP\n FCB $41\n") + vectors, "program p\n",
       "$8001: undefined opcode FCB $41 (reached from $8000)"},
      {"hook outside code", std::string(" ORG $8000\nSTART SWI\n") + vectors, "program p\nhook $8005 frame\n",
       "test.desc:2: hook address $8005 is not an instruction"},
      {"second bank missing", std::string(" ORG $8000\nSTART JSR $6100\n SWI\n") + vectors,
       "program p\nentry 1:$6100\n", "1:$6100: code in the second bank, but no second-bank image was given"},
      {"variant unused", std::string(" ORG $8000\nSTART LDD #5\n SWI\n") + vectors,
       "program p\nvariant $8000 imm16 6 7\n", "test.desc:2: the wide-screen variant matched no instruction"},
  };
  for (const row& r : rows) {
    const generated g = generate(r.source, r.desc);
    EXPECT_FALSE(g.ok) << r.name;
    // Checking the message as well as the failure makes sure that the program was refused for the
    // reason the row is about, not by an earlier stage such as the assembler.
    EXPECT_NE(g.error.find(r.message), std::string::npos) << r.name << ": got: " << g.error;
  }
}

#ifndef _WIN32  // starts the tools as processes; the cross build runs its tools as tests of their own
TEST(Generator, ToolFailsWithoutWritingAnything) {
  namespace fs = std::filesystem;
  // The environment variable lets the test run where /tmp is not usable.
  const char* tmp_env = std::getenv("CORVANE_TEST_TMP");
  const fs::path dir = fs::path(tmp_env ? tmp_env : "/tmp") / "recompiler_tool_test";
  // Output left by an earlier run would make the checks that the out directory does not exist
  // fail.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // CWAI assembles without error but cannot be translated, so the tool gets a valid image and
  // fails only in the generator.
  m6809::asm_result a = m6809::assemble_text("t.asm", std::string(" ORG $8000\nSTART CWAI #0\n") + vectors);
  ASSERT_TRUE(a.ok());
  {
    // The inner block closes the three streams at its end. Without it the data could still be in
    // their buffers when the tool opens the files.
    std::ofstream f(dir / "t.bin", std::ios::binary);
    f.write(reinterpret_cast<const char*>(a.image.data()), static_cast<std::streamsize>(a.image.size()));
    std::ofstream d(dir / "t.desc");
    d << "program t\n";
    std::ofstream s(dir / "short.bin", std::ios::binary);
    s << "abc";
  }
  const std::string tool = std::string(CORVANE_BINARY_DIR) + "/bin/m6809-recompile";
  auto run = [&](const std::string& args) {
    // Standard error goes to a file that each run overwrites, so err() returns the messages of the
    // latest run only.
    return std::system((tool + " " + args + " 2>" + (dir / "err.txt").string()).c_str());
  };
  auto err = [&] {
    std::ifstream f(dir / "err.txt");
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  };
  const std::string out = (dir / "out").string();
  int rc = run("--image " + (dir / "t.bin").string() + " --description " + (dir / "t.desc").string() + " --out " + out);
  // std::system returns a wait status, not the exit code itself, so the code has to be taken out
  // of it.
  EXPECT_EQ(WEXITSTATUS(rc), 1);
  EXPECT_NE(err().find("$8000: CWAI has no operation"), std::string::npos) << err();
  // The tool must not even create the output directory when translation fails.
  EXPECT_FALSE(fs::exists(out));
  // An image of the wrong size is refused with its actual length. The description is the valid
  // one, so the size is the only thing wrong.
  rc = run("--image " + (dir / "short.bin").string() + " --description " + (dir / "t.desc").string() + " --out " + out);
  EXPECT_EQ(WEXITSTATUS(rc), 1);
  EXPECT_NE(err().find("short.bin: image is 3 bytes, not 65536 bytes"), std::string::npos) << err();
  rc = run("--image " + (dir / "t.bin").string() + " --description " + (dir / "missing.desc").string() + " --out " +
           out);
  EXPECT_EQ(WEXITSTATUS(rc), 1);
  EXPECT_NE(err().find("missing.desc: cannot open the description"), std::string::npos) << err();
  EXPECT_FALSE(fs::exists(out));
}
#endif

TEST(Generator, DirectPageFollowsLoadsPullsAndCalls) {
  const std::string src = std::string(
                              " ORG $8000\n"
                              "START LDA #$50\n TFR A,DP\n LDB <$10\n"       // $5010
                              " PSHS DP\n LDA #$51\n TFR A,DP\n STB <$20\n"  // $5120
                              " PULS DP\n STB <$30\n"                        // $5030
                              " JSR SETDP\n LDA <$40\n SWI\n"                // $5240 after the call
                              "SETDP LDB #$52\n TFR B,DP\n RTS\n") +
                          vectors;
  const generated g = generate(src, "program p\n");
  ASSERT_TRUE(g.ok) << g.error;
  // A direct address is the page times 256 plus the operand, so page $50 and <$10 give $5010. PULS
  // DP brings back the $50 that was pushed, and the JSR hands the caller the $52 that SETDP leaves
  // in DP.
  const std::string t = routine_text(g.code, "L8000");
  for (const char* a : {"c.memory[0x5010]", "c.memory[0x5120] = c.B", "c.memory[0x5030] = c.B", "c.memory[0x5240]"})
    EXPECT_NE(t.find(a), std::string::npos) << a << "\n" << t;
  // The addresses are already constants in the generated code, but the assignment to DP must not
  // be dropped as unused.
  EXPECT_NE(t.find("c.DP = "), std::string::npos);  // the register is still written for interrupt frames
}

// Each stack holds, byte by byte, what this routine pushed on it: a pull into DP takes the byte
// the 6809 would take, and one that is not known stops the generator at the instruction that
// needs the page.
TEST(Generator, DirectPageFollowsEachStackByteByByte) {
  struct row {
    const char* name;
    // Placed between head and tail. In "A and B: A on top", PSHS stores B first and A last, so the
    // first PULS DP takes $4A and the second $4B, and the store goes to $4B10.
    const char* body;      // after LDS, LDU and DP = $48
    const char* expected;  // in the generated routine, or the error
  } known[] = {
      {"A pushed after DP", " PSHS DP\n LDA #$49\n PSHS A\n PULS DP\n STB <$10\n", "c.memory[0x4910] = c.B"},
      {"A and B: A on top", " LDD #$4A4B\n PSHS A,B\n PULS DP\n PULS DP\n STB <$10\n", "c.memory[0x4B10] = c.B"},
      {"DP under X", " PSHS DP\n PSHS X\n LEAS 2,S\n PULS DP\n STB <$10\n", "c.memory[0x4810] = c.B"},
      {"U stack apart", " LDA #$4C\n PSHU A\n PSHS DP\n PULU DP\n STB <$10\n", "c.memory[0x4C10] = c.B"},
      {"store next to the byte", " PSHS DP\n PSHS A\n STB ,S\n PULS A\n PULS DP\n STB <$10\n",
       "c.memory[0x4810] = c.B"},
      {"call in between", " PSHS DP\n JSR SETDP\n PULS DP\n STB <$10\n", "c.memory[0x4810] = c.B"},
      {",-S reserves a byte", " PSHS DP\n STB ,-S\n LEAS 1,S\n PULS DP\n STB <$10\n", "c.memory[0x4810] = c.B"},
  };
  // Takes 11 bytes (4 + 3 + 2 + 2), so each body starts at $800B. The addresses expected in the
  // second table depend on that length and must be changed with it.
  const std::string head = " ORG $8000\nSTART LDS #$4F00\n LDU #$5F00\n LDA #$48\n TFR A,DP\n";
  // SETDP changes DP but leaves the caller's stack bytes alone. In "call in between" the pull must
  // therefore give $48 again and not the $50 set by the call.
  const std::string tail = " SWI\nSETDP LDA #$50\n TFR A,DP\n RTS\n";
  for (const row& r : known) {
    const generated g = generate(head + r.body + tail + vectors, "program p\n");
    ASSERT_TRUE(g.ok) << r.name << ": " << g.error;
    EXPECT_NE(routine_text(g.code, "L8000").find(r.expected), std::string::npos) << r.name << "\n"
                                                                                 << routine_text(g.code, "L8000");
  }
  // Not known: the error names the instruction that needs the page and the pull.
  struct unknown_row {
    const char* name;
    // Each body makes the pulled byte unknown in its own way: never pushed on that stack, pushed
    // from a register of unknown value, overwritten, or possibly changed through a copy of the
    // stack pointer.
    const char* body;
    const char* use;   // the instruction that needs the page
    // In the first row PSHS DP is at $800B, so the pull is at $800D and the instruction that needs
    // the page at $800F.
    const char* pull;  // the pull into DP
  } unknown[] = {
      {"DP pushed on S, pulled from U", " PSHS DP\n PULU DP\n LDA <$10\n", "$800F: LDA <$10", "$800D"},
      {"pulled byte is X's", " PSHS DP\n LDX $4800\n PSHS X\n PULS DP\n LDA <$10\n", "$8014: LDA <$10", "$8012"},
      {"byte reserved by LEAS", " PSHS DP\n LEAS -1,S\n PULS DP\n LDA <$10\n", "$8011: LDA <$10", "$800F"},
      {"pushed byte overwritten", " PSHS DP\n LDA #$49\n STA ,S\n PULS DP\n LDA <$10\n", "$8013: LDA <$10", "$8011"},
      {"stack pointer reloaded", " PSHS DP\n LDS #$4E00\n PULS DP\n LDA <$10\n", "$8013: LDA <$10", "$8011"},
      {"written through a copy of S", " PSHS DP\n TFR S,X\n STB ,X\n PULS DP\n LDA <$10\n", "$8013: LDA <$10", "$8011"},
      {"called with S escaped", " PSHS DP\n STS $4800\n JSR SETDP\n PULS DP\n LDA <$10\n", "$8016: LDA <$10", "$8014"},
  };
  for (const unknown_row& r : unknown) {
    const generated g = generate(head + r.body + tail + vectors, "program p\n");
    EXPECT_FALSE(g.ok) << r.name;
    EXPECT_NE(g.error.find(std::string(r.use) + ": the direct page is not known here"), std::string::npos)
        << r.name << ": got: " << g.error;
    // The second half of the message has to lead back to the pull, since the instruction that
    // fails is only where the lost value is first needed.
    EXPECT_NE(g.error.find(std::string("the DP pulled at ") + r.pull + " is not"), std::string::npos)
        << r.name << ": got: " << g.error;
  }
}

// A fix-point loop that has not settled within its bound is an error naming a routine.
TEST(Generator, UnsettledAnalysisIsAnErrorNamingTheRoutine) {
  // The call makes one round too few: what SETDP leaves in DP has to reach START, and the flags
  // START reads have to reach SETDP. SETDP is at $8008.
  const std::string src = std::string(
                              " ORG $8000\nSTART JSR SETDP\n BEQ DONE\n LDA <$10\nDONE SWI\n"
                              "SETDP LDA #$50\n TFR A,DP\n RTS\n") +
                          vectors;
  m6809::asm_result a = m6809::assemble_text("test.asm", src);
  ASSERT_TRUE(a.ok());
  recomp::description d;
  std::string error;
  ASSERT_TRUE(recomp::parse_description("program p\n", "test.desc", d, error)) << error;
  recomp::program prog;
  prog.desc = &d;
  prog.images.main = a.image;
  struct row {
    const char* name;
    // Round limits for the direct-page, flags-written and liveness analyses, in that order. A 0
    // does not mean no rounds: the later rows can reach their own analysis only if the earlier
    // ones settle.
    recomp::analysis_limits limits;
    const char* message;
  } rows[] = {
      {"direct page", {1, 0, 0}, "the direct-page analysis did not settle in 1 rounds (routine "},
      {"flags written", {0, 1, 0}, "the flags-written analysis did not settle in 1 rounds (routine "},
      {"liveness", {0, 0, 1}, "the flag-liveness analysis did not settle in 1 rounds (routine "},
  };
  for (const row& r : rows) {
    recomp::analysis an;
    EXPECT_FALSE(recomp::analyse(prog, an, error, r.limits)) << r.name;
    EXPECT_NE(error.find(r.message), std::string::npos) << r.name << ": got: " << error;
    // Either routine may be the one named, so only the start of the address, shared by $8000 and
    // $8008, is checked.
    EXPECT_NE(error.find(" at $80"), std::string::npos) << r.name << ": got: " << error;
  }
  recomp::analysis an;
  // The same program settles under the default limits, which shows that the failures above came
  // from the limits and not from the source.
  EXPECT_TRUE(recomp::analyse(prog, an, error)) << error;
  // $8005 is the LDA <$10 after the call. Its page $50 is set only inside SETDP, so it must have
  // been carried back through the return.
  EXPECT_EQ(an.routines.at({0x8000, 0}).code.at({0x8005, 0}).dp, 0x50);
  EXPECT_EQ(an.routines.at({0x8008, 0}).flags_out & 15, m6809::fZ);
}

TEST(Generator, FlagsAreStoredOnlyWhereSomethingReadsThem) {
  const std::string src = std::string(
                              " ORG $8000\n"
                              "START JSR CMPZ\n BEQ DONE\n JSR NOFLAG\n"
                              "DONE CLRA\n SWI\n"                               // CLRA: the SWI reads none of theirs
                              "CMPZ LDA $4800\n CMPA #3\n RTS\n"                // Z read by the caller
                              "NOFLAG LDA #1\n ADDA #2\n STA $4801\n RTS\n") +  // nothing read
                          vectors;
  const generated g = generate(src, "program p\n");
  ASSERT_TRUE(g.ok) << g.error;
  // The mask keeps the low four bits of CC, which are C, V, Z and N. The BEQ after the call needs
  // Z alone, so the value is 4.
  EXPECT_EQ(g.an.routines.at({0x800A, 0}).flags_out & 15, 4);  // CMPZ: Z
  EXPECT_EQ(g.an.routines.at({0x8010, 0}).flags_out & 15, 0);  // NOFLAG: none
  // Only H can be live after NOFLAG (the final SWI reads every flag and CLRA leaves H alone).
  const std::string noflag = routine_text(g.code, "L8010");
  // Visits every flag store in the routine. The search text is 18 characters long, so the two hex
  // digits of the mask start at at + 18. A mask with only H set passes, while one with N, Z, V or
  // C fails.
  for (size_t at = noflag.find("recompiled::put<0x"); at != std::string::npos;
       at = noflag.find("recompiled::put<0x", at + 1))
    EXPECT_EQ(std::stoi(noflag.substr(at + 18, 2), nullptr, 16) & 0x0F, 0) << noflag;
  const std::string cmpz = routine_text(g.code, "L800A");
  // Only Z is stored. The flags of the LDA before it are replaced by CMPA, and the caller reads no
  // other flag that CMPA sets.
  EXPECT_NE(cmpz.find("recompiled::put<0x04>"), std::string::npos) << cmpz;
  EXPECT_NE(g.code.find("{0x800A, 0, 4, &L800A, \"L800A\"}"), std::string::npos);
}

// With check-every-instruction a deadline check stands before every instruction, with the cycles
// of those before it already counted, so an interrupt can be taken at any instruction boundary;
// without it only the routine's entry and its loop head are checked.
TEST(Generator, CheckEveryInstructionChecksAtEachBoundary) {
  const std::string src = std::string(
                              " ORG $8000\n"
                              "START LDA #1\n"  // $8000, 2 cycles
                              "LOOP ADDA #2\n"  // $8002, 2 cycles
                              " STA $4800\n"    // $8004, 5 cycles
                              " NOP\n"          // $8007, 2 cycles
                              " BRA LOOP\n") +  // $8008
                          vectors;
  const struct {
    const char* desc;
    // Instruction addresses that must have a deadline check, and those that must not. By default
    // $8000 is checked as the routine's entry and $8002 as the target of the BRA.
    std::vector<const char*> checked, unchecked;
  } cases[] = {
      {"program p\n", {"0x8000", "0x8002"}, {"0x8004", "0x8007", "0x8008"}},
      {"program p\ncheck-every-instruction\n", {"0x8000", "0x8002", "0x8004", "0x8007", "0x8008"}, {}},
  };
  for (const auto& c : cases) {
    const generated g = generate(src, c.desc);
    ASSERT_TRUE(g.ok) << g.error;
    const std::string body = routine_text(g.code, "L8000");
    for (const char* a : c.checked)
      EXPECT_NE(body.find(std::string("ops::deadline_hook(") + a + ")"), std::string::npos) << c.desc << a << body;
    for (const char* a : c.unchecked)
      EXPECT_EQ(body.find(std::string("ops::deadline_hook(") + a + ")"), std::string::npos) << c.desc << a << body;
  }
  // Each check sees the cycles of every instruction before it: LDA (2), ADDA (2), STA (5).
  const std::string every = routine_text(generate(src, "program p\ncheck-every-instruction\n").code, "L8000");
  // Finds the check before NOP and then searches backwards for the nearest cycle update. That must
  // be the 5 cycles of the extended STA; if they were added after the check, an interrupt taken
  // there would see a clock 5 cycles behind.
  const size_t at_nop = every.find("ops::deadline_hook(0x8007)");
  ASSERT_NE(at_nop, std::string::npos);
  const size_t before_nop = every.rfind("c.cycles += ", at_nop);
  ASSERT_NE(before_nop, std::string::npos);
  EXPECT_EQ(every.substr(before_nop, 15), "c.cycles += 5;\n") << every;
  recomp::description d;
  std::string error;
  // The keyword takes no argument, so a trailing 1 is an error and not a way to switch it on.
  EXPECT_FALSE(recomp::parse_description("program p\ncheck-every-instruction 1\n", "test.desc", d, error));
  EXPECT_NE(error.find("test.desc:2:"), std::string::npos) << error;
}

TEST(Generator, UnwindingSubroutineAndItsCallersAreMarked) {
  const std::string src = std::string(
                              " ORG $8000\n"
                              "START JSR MID\n SWI\n"
                              "MID JSR DROP\n INCA\n RTS\n"
                              "DROP LEAS 2,S\n RTS\n") +
                          vectors;
  const generated g = generate(src, "program p\n");
  ASSERT_TRUE(g.ok) << g.error;
  // DROP at $8009 removes its own return address with LEAS 2,S, so its RTS goes past MID straight
  // back to START.
  EXPECT_TRUE(g.an.routines.at({0x8009, 0}).may_unwind);
  // MID takes up the unwind itself. To START it looks like an ordinary return, so the mark must
  // not spread further up.
  EXPECT_FALSE(g.an.routines.at({0x8004, 0}).may_unwind);
  const std::string mid = routine_text(g.code, "L8004");
  // MID tests the flag after calling DROP, clears it and returns at once, which skips its INCA
  // just as the 6809 would. Leaving it set would make a later test see an unwind that had already
  // been handled.
  EXPECT_NE(mid.find("if (c.unwind) { c.unwind = 0; return; }"), std::string::npos) << mid;
  EXPECT_NE(routine_text(g.code, "L8009").find("c.unwind = 1; return;"), std::string::npos);
  // START calls only MID, which does not unwind, so it needs no test.
  EXPECT_EQ(routine_text(g.code, "L8000").find("c.unwind"), std::string::npos);
}

TEST(Generator, WideScreenVariantsChooseAtRunTime) {
  const std::string src = std::string(
                              " ORG $8000\n"
                              "START JSR W1\n JSR W2\n SWI\n"
                              "W1 LDD $5072\n SUBD #-390\n ADDD #390\n RTS\n"
                              "W2 LDD $5072\n SUBD $5070\n RTS\n") +
                          vectors;
  // A variant names the routine, not the instruction. The two lines for $8007 are told apart by
  // the constant they replace, -390 or 390.
  const generated g = generate(src,
                               "program p\nvariant $8007 imm16 -390 -640\n"
                               "variant $8007 imm16 390 640\nvariant $8011 double16 $5070\n");
  ASSERT_TRUE(g.ok) << g.error;
  const std::string w1 = routine_text(g.code, "L8007");
  // The constants appear as 16-bit two's complement: -640 is 65536 - 640 = $FD80 and -390 is
  // $FE7A.
  EXPECT_NE(w1.find("(ops::widescreen() ? 0xFD80 : 0xFE7A)"), std::string::npos) << w1;
  EXPECT_NE(w1.find("(ops::widescreen() ? 0x0280 : 0x0186)"), std::string::npos) << w1;
  const std::string w2 = routine_text(g.code, "L8011");
  // double16 doubles the word read from $5070 at run time, in place of swapping one constant for
  // another.
  EXPECT_NE(w2.find("ops::widescreen() ? raw << 1 : raw"), std::string::npos) << w2;
  // The doubling has to come after the load of $5072, so it applies to the operand of SUBD and not
  // to the value in D.
  EXPECT_EQ(w2.find("raw << 1", w2.find("0x5072") + 1) == std::string::npos, false);
  // The choice is the runtime's: the files include the program's own header, the runtime's and
  // the generator's support headers, nothing of the program around them.
  int includes = 0;
  for (size_t at = g.code.find("#include \""); at != std::string::npos; at = g.code.find("#include \"", at + 1)) {
    // Skips the 10 characters of the search text to reach the header's name, which runs to the
    // closing quote.
    const size_t from = at + 10;
    const std::string header = g.code.substr(from, g.code.find('"', from) - from);
    EXPECT_TRUE(header == "p.h" || header.rfind("machine/recompiled/", 0) == 0 || header.rfind("base/", 0) == 0)
        << header;
    ++includes;
  }
  // Without this the loop would also pass if it had found no include at all.
  EXPECT_GT(includes, 0);
}

TEST(Generator, FingerprintSkipsRevisionBytesOnly) {
  const std::string base = " ORG $8000\nSTART NOP\n SWI\n ORG $9000\n FCB 1,2,3\n";
  // The extra source is assembled after the base and writes over its bytes, so each call changes
  // one byte of the data at $9000 and nothing else.
  auto fp = [&](const std::string& extra) {
    const generated g = generate(base + extra + vectors, "program p\nfingerprint-skip $9001\n");
    EXPECT_TRUE(g.ok) << g.error;
    const size_t at = g.code.find("const uint64_t fingerprint = ");
    // The text before the value takes 29 characters. The other 21 leave room for any 64-bit
    // number, in hex or decimal.
    return g.code.substr(at, 50);
  };
  const std::string a = fp("");
  // Turns the 2 at $9001 into 9. That address is skipped, so the fingerprint stays the same, while
  // the next check changes $9002, which is not skipped.
  EXPECT_EQ(a, fp(" ORG $9001\n FCB 9\n"));
  EXPECT_NE(a, fp(" ORG $9002\n FCB 9\n"));
}

TEST(Generator, CodeByteTranslatesTheGivenRevision) {
  // $8000 holds SUBA (rev 2: $B0) in the image; the description makes it CMPA ($B1).
  const std::string src = std::string(" ORG $8000\nSTART SUBA $4800\n SWI\n") + vectors;
  // The replacement applies to what is translated; the assembled image still holds $B0. Both
  // opcodes are 3 bytes long, so the SWI after them is still found at $8003.
  const generated g = generate(src, "program p\ncode-byte $8000 $B1\n");
  ASSERT_TRUE(g.ok) << g.error;
  EXPECT_NE(routine_text(g.code, "L8000").find("CMPA $4800"), std::string::npos);
}

}  // namespace

namespace {

TEST(Description, TheArcadeDescriptionsParse) {
  // The path is built from the source directory, so the test reads the descriptions in the tree
  // and needs no copies beside the binary.
  for (const char* name : {"corvane-arcade.desc", "corvane-arcade-sound.desc"}) {
    recomp::description d;
    std::string error;
    EXPECT_TRUE(recomp::read_description(std::string(CORVANE_SOURCE_DIR) + "/programs/" + name, d, error)) << error;
  }
  recomp::description d;
  std::string error;
  ASSERT_TRUE(recomp::read_description(std::string(CORVANE_SOURCE_DIR) + "/programs/corvane-arcade.desc", d, error));
  // The values from here on are pinned to the description file, so a deliberate change to its
  // variants, vectors, table or hook has to be made here too.
  EXPECT_EQ(d.variants.size(), 14u);  // seven routines
  EXPECT_EQ(d.reset.at.address, 0xF261);
  EXPECT_EQ(d.irq.at.address, 0xEF56);
  // Has to stop the test on a wrong size, because the next check reads the first element.
  ASSERT_EQ(d.tables.size(), 1u);
  EXPECT_EQ(d.tables[0].count, 61);
  ASSERT_EQ(d.hooks.size(), 1u);
  EXPECT_EQ(d.hooks[0].at.address, 0x602F);
}

}  // namespace

namespace {

TEST(Generator, NoCodeAfterACallMeansTheCalleeDoesNotReturnThere) {
  const std::string src = std::string(
                              " ORG $8000\n"
                              "START JSR FATAL\n FCB $01,$02\n"  // data, not code, after the call
                              "FATAL SWI\n") +
                          vectors;
  const generated g = generate(src, "program p\n");
  ASSERT_TRUE(g.ok) << g.error;
  // Exactly one warning, so the run succeeds but the guess about FATAL is still reported to the
  // user.
  ASSERT_EQ(g.an.warnings.size(), 1u);
  EXPECT_NE(g.an.warnings[0].find("$8003: no code after the call at $8000"), std::string::npos) << g.an.warnings[0];
  // $8003 is the address after the 3-byte JSR. If the callee does return, the generated code ends
  // in bad_target there and does not run on into the data.
  EXPECT_NE(routine_text(g.code, "L8000").find("bad_target(0x8003, 0);"), std::string::npos);
  // Reached otherwise, the same bytes are an error.
  const generated h =
      generate(std::string(" ORG $8000\nSTART JSR FATAL\nBAD FCB $01\nFATAL BRA BAD\n") + vectors, "program p\n");
  // Here FATAL branches to BAD, so the byte at $8003 is reached as code by a path other than the
  // return. The leniency for calls must not hide that, and the run has to fail.
  EXPECT_FALSE(h.ok);
  EXPECT_NE(h.error.find("$8003: undefined opcode"), std::string::npos) << h.error;
}

}  // namespace

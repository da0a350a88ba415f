// MC6809 interpreter core: what single-instruction vectors cannot see. Reset, interrupts and
// their priorities, NMI arming, SYNC and CWAI waits, the bus traces of indexed modes, illegal
// encodings and the diagnostics store, TFR/EXG register codes, the region lists, and whole
// programs run to their end signal.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "m6809/asm.h"
#include "machine/cpu6809/cpu6809.h"

namespace {

// One bus access as the core made it. The value is stored too, but describe() leaves it out, so
// the expected traces check kind, address and order; data is checked through memory and registers.
struct access {
  char kind;  // 'R' or 'W'
  uint16_t address;
  uint8_t value;
  bool operator==(const access& o) const { return kind == o.kind && address == o.address && value == o.value; }
};

// Every access becomes a letter, four hex digits and a space, so a read of $1000 gives "R1000 ".
// The space follows the last access as well, which is why each expected trace string ends in one.
std::string describe(const std::vector<access>& trace) {
  std::string s;
  char buf[16];
  for (const auto& a : trace) {
    std::snprintf(buf, sizeof buf, "%c%04X ", a.kind, a.address);
    s += buf;
  }
  return s;
}

// A CPU on 64 KiB of RAM that records every bus access.
struct machine {
  std::array<uint8_t, 0x10000> mem{};
  std::vector<access> trace;
  // One region over the whole address space and its end marker. The core follows these lists while
  // it runs, so they must live as long as cpu does.
  bus_region reads[2];
  bus_region writes[2];
  cpu6809 cpu{};

  // The region starts at 0, so the offset handed in equals the bus address and can index mem and
  // go into the trace unchanged. The context pointer leads back from this static function to the
  // machine.
  static uint8_t read(uint32_t offset, const bus_region& r) {
    auto* m = static_cast<machine*>(r.context);
    uint8_t v = m->mem[offset];
    m->trace.push_back({'R', static_cast<uint16_t>(offset), v});
    return v;
  }
  static void write(uint32_t offset, uint8_t value, const bus_region& r) {
    auto* m = static_cast<machine*>(r.context);
    m->mem[offset] = value;
    m->trace.push_back({'W', static_cast<uint16_t>(offset), value});
  }

  // The order matters: the reset vector must be in memory before the reset reads it, and the trace
  // is cleared after it so that the two vector reads do not show up in a test's trace.
  machine() {
    reads[0] = {0, 0xFFFF, read, nullptr, nullptr, this};
    reads[1] = {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr};
    writes[0] = {0, 0xFFFF, nullptr, write, nullptr, this};
    writes[1] = {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr};
    cpu6809_init(cpu, 0, reads, writes);
    set_word(0xFFFE, 0x1000);
    set_word(0xFFFC, 0xA000);  // NMI
    set_word(0xFFFA, 0xA100);  // SWI
    set_word(0xFFF8, 0xA200);  // IRQ
    set_word(0xFFF6, 0xA300);  // FIRQ
    set_word(0xFFF4, 0xA400);  // SWI2
    set_word(0xFFF2, 0xA500);  // SWI3
    cpu6809_reset(cpu);
    // Writing the register directly is not a load of S by an instruction, so NMI stays disarmed
    // until a program runs one.
    cpu.s = 0x0800;
    trace.clear();
    // The diagnostics store is shared by every CPU in the process, so notes left by an earlier
    // machine would otherwise be counted in this one's tests.
    cpu6809_clear_notes();
  }
  // Both lists carry this machine's address as context and cpu refers to the lists, so a copy
  // would go on reading, writing and tracing in the original.
  machine(const machine&) = delete;

  // Stores the high byte first, as the 6809 does. The cast wraps the second address: a word at
  // $FFFF puts its low byte at $0000 instead of indexing past the array.
  void set_word(uint16_t at, uint16_t v) {
    mem[at] = static_cast<uint8_t>(v >> 8);
    mem[static_cast<uint16_t>(at + 1)] = static_cast<uint8_t>(v);
  }
  uint16_t word(uint16_t at) const { return static_cast<uint16_t>(mem[at] << 8 | mem[static_cast<uint16_t>(at + 1)]); }

  // Assembles `source` (ORG $1000 is implied) into memory.
  void program(const std::string& source) {
    m6809::asm_result r = m6809::assemble_text("t.asm", " ORG $1000\n" + source);
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : m6809::format_error(r.errors[0]));
    // Only bytes the source produced are copied, so the vectors from the constructor and data a
    // test placed earlier survive. The counter is an int because a 16-bit one would wrap at $FFFF
    // and never end the loop.
    for (int a = 0; a < 0x10000; ++a)
      if (r.written[a]) mem[a] = r.image[a];
  }
  // Runs one step and returns its cycle count. Clearing first means that trace holds the accesses
  // of the latest step alone.
  int step() {
    trace.clear();
    return cpu6809_step(cpu);
  }
};

// Quiet: no interrupt latch and no wait set; NMI armed or not, and whatever the registers hold.
TEST(Cpu6809, QuietWhileNoLatchOrWaitIsSet) {
  // Pointers to members let one loop set each field in turn. quiet_when_set is false for the
  // latches and waits, and true for fields that must have no influence.
  const struct {
    const char* name;
    uint8_t cpu6809::*field;
    bool quiet_when_set;
  } fields[] = {{"nmi_pending", &cpu6809::nmi_pending, false},
                {"irq_pending", &cpu6809::irq_pending, false},
                {"firq_pending", &cpu6809::firq_pending, false},
                {"sync_wait", &cpu6809::sync_wait, false},
                {"cwai_wait", &cpu6809::cwai_wait, false},
                {"nmi_armed", &cpu6809::nmi_armed, true},
                {"cc", &cpu6809::cc, true},
                {"dp", &cpu6809::dp, true}};
  for (const auto& f : fields) {
    cpu6809 c;
    // Neither init nor reset is run, so the answer has to come from the zeroed fields alone, with
    // no region lists behind them.
    std::memset(&c, 0, sizeof c);
    EXPECT_TRUE(cpu6809_quiet(c)) << f.name;
    c.*f.field = 1;
    EXPECT_EQ(cpu6809_quiet(c), f.quiet_when_set) << f.name;
    // Checked with 1 and with $FF, so that a test for one particular value or for the low bit
    // being the only one set would fail.
    c.*f.field = 0xFF;
    EXPECT_EQ(cpu6809_quiet(c), f.quiet_when_set) << f.name;
  }
}

TEST(Cpu6809, ResetReadsTheVectorHighByteFirstAndClearsTheLatches) {
  machine m;
  m.set_word(0xFFFE, 0x1234);
  // Each field first gets a value that differs from its reset state; a reset that left one alone
  // would be noticed.
  m.cpu.cc = 0;
  m.cpu.dp = 5;
  m.cpu.nmi_pending = m.cpu.irq_pending = m.cpu.firq_pending = 1;
  m.cpu.nmi_armed = m.cpu.sync_wait = m.cpu.cwai_wait = 1;
  m.trace.clear();
  cpu6809_reset(m.cpu);
  EXPECT_EQ(m.cpu.pc, 0x1234);
  EXPECT_EQ(m.cpu.op_pc, 0x1234);
  // $50 is F ($40) and I ($10): both maskable interrupts start out blocked.
  EXPECT_EQ(m.cpu.cc, 0x50);
  EXPECT_EQ(m.cpu.dp, 0);
  EXPECT_EQ(m.cpu.nmi_pending | m.cpu.irq_pending | m.cpu.firq_pending, 0);
  EXPECT_EQ(m.cpu.nmi_armed | m.cpu.sync_wait | m.cpu.cwai_wait, 0);
  EXPECT_EQ(describe(m.trace), "RFFFE RFFFF ");
}

TEST(Cpu6809, MaskedIrqStaysPendingUntilIIsCleared) {
  machine m;
  // The NOPs sit at $1000 and $1001, ANDCC at $1002-$1003 and the last NOP at $1004. That NOP has
  // not run when the IRQ is taken, so $1004 is the return address. The mask $EF clears only bit
  // $10, which is I.
  m.program(" NOP\n NOP\n ANDCC #$EF\n NOP\n");
  m.cpu.d = 0x1122;
  m.cpu.x = 0x3344;
  m.cpu.y = 0x5566;
  m.cpu.u = 0x7788;
  m.cpu.dp = 0x99;
  m.cpu.irq_pending = 1;
  EXPECT_EQ(m.step(), 2);
  EXPECT_EQ(m.step(), 2);
  EXPECT_EQ(m.cpu.irq_pending, 1);
  EXPECT_EQ(m.step(), 3);  // ANDCC clears I; the entry waits for the step boundary
  EXPECT_EQ(m.cpu.pc, 0x1004);
  // The interrupt entry is a step of its own: PC stands on the handler's first instruction, which
  // has not run yet.
  EXPECT_EQ(m.step(), 19);
  EXPECT_EQ(m.cpu.irq_pending, 0);
  EXPECT_EQ(m.cpu.pc, 0xA200);
  EXPECT_TRUE(m.cpu.cc & 0x10);  // I set
  EXPECT_TRUE(m.cpu.cc & 0x40);  // F left as reset set it
  // The entire state is 12 bytes: CC, A, B and DP take one each, X, Y, U and PC two each. S goes
  // from $0800 to $07F4, and the frame is read upward from there.
  ASSERT_EQ(m.cpu.s, 0x0800 - 12);
  const uint16_t s = m.cpu.s;
  EXPECT_EQ(m.mem[s] & 0x80, 0x80);   // E set in the stacked CC
  EXPECT_EQ(m.mem[s + 1], 0x11);      // A
  EXPECT_EQ(m.mem[s + 2], 0x22);      // B
  EXPECT_EQ(m.mem[s + 3], 0x99);      // DP
  EXPECT_EQ(m.word(s + 4), 0x3344);   // X
  EXPECT_EQ(m.word(s + 6), 0x5566);   // Y
  EXPECT_EQ(m.word(s + 8), 0x7788);   // U
  EXPECT_EQ(m.word(s + 10), 0x1004);  // PC
  // The vector is read last, high byte first.
  ASSERT_GE(m.trace.size(), 2u);
  EXPECT_EQ(m.trace[m.trace.size() - 2].address, 0xFFF8);
  EXPECT_EQ(m.trace.back().address, 0xFFF9);
}

TEST(Cpu6809, NmiWaitsForTheFirstLoadOfS) {
  machine m;
  m.program(" NOP\n NOP\n NOP\n LDS #$0700\n NOP\n");
  m.cpu.nmi_pending = 1;
  // Two cycles each show that the NOPs ran and that the pending NMI was held back, not dropped.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.step(), 2);
  EXPECT_EQ(m.cpu.nmi_pending, 1);
  EXPECT_EQ(m.step(), 4);  // LDS arms NMI
  EXPECT_EQ(m.cpu.nmi_armed, 1);
  EXPECT_EQ(m.step(), 19);
  EXPECT_EQ(m.cpu.pc, 0xA000);
  EXPECT_EQ(m.cpu.cc & 0x50, 0x50);  // I and F set
  EXPECT_EQ(m.cpu.nmi_pending, 0);
  // The frame lies below the S that LDS has just loaded, $0700 - 12 = $06F4, not below the old
  // stack.
  EXPECT_EQ(m.cpu.s, 0x0700 - 12);
}

// EXG S,Y counts as a load because an exchange writes both registers, while TFR S,X only reads S.
// PSHS and PULS move S as a side effect and must not arm NMI.
TEST(Cpu6809, EveryLoadOfSArmsNmiAndNothingElseDoes) {
  struct {
    const char* source;
    uint8_t armed;
  } cases[] = {
      {" LDS #$0700", 1}, {" LEAS -2,S", 1}, {" TFR X,S", 1}, {" EXG X,S", 1},    {" EXG S,Y", 1}, {" PULU S", 1},
      {" STS $0200", 0},  {" PSHS A", 0},    {" PULS A", 0},  {" LDX #$0700", 0}, {" TFR S,X", 0},  // S as the source
                                                                                                    // is no load of S
  };
  for (const auto& c : cases) {
    // A new machine for each case, since nmi_armed stays set once a load of S has set it and would
    // carry over to the next source.
    machine m;
    m.program(c.source);
    m.step();
    EXPECT_EQ(m.cpu.nmi_armed, c.armed) << c.source;
  }
}

TEST(Cpu6809, FirqStacksTheFastStateAndPrioritiesAreNmiFirqIrq) {
  machine m;
  m.program(" LDS #$0800\n ANDCC #$00\n NOP\n");
  m.step();
  m.step();
  m.cpu.nmi_pending = m.cpu.firq_pending = m.cpu.irq_pending = 1;
  EXPECT_EQ(m.step(), 19);
  EXPECT_EQ(m.cpu.pc, 0xA000);  // NMI first
  m.cpu.cc = 0;                 // unmask for the next two
  EXPECT_EQ(m.step(), 10);
  EXPECT_EQ(m.cpu.pc, 0xA300);  // then FIRQ: PC and CC only
  // FIRQ pushes three bytes, PC and CC, on top of the NMI's twelve: $0800 - 15 = $07F1.
  EXPECT_EQ(m.cpu.s, 0x0800 - 12 - 3);
  // RTI looks at E in the stacked CC to know how much to pull; clear means CC and PC only.
  EXPECT_EQ(m.mem[m.cpu.s] & 0x80, 0);  // E clear in the stacked CC
  EXPECT_EQ(m.cpu.cc & 0x50, 0x50);
  m.cpu.cc = 0;
  EXPECT_EQ(m.step(), 19);
  EXPECT_EQ(m.cpu.pc, 0xA200);  // IRQ last
  EXPECT_EQ(m.cpu.cc & 0x50, 0x10);
}

TEST(Cpu6809, SyncIdlesWithoutBusActivityAndAMaskedIrqEndsTheWait) {
  machine m;
  m.program(" SYNC\n NOP\n");
  EXPECT_EQ(m.step(), 2);
  EXPECT_EQ(m.cpu.sync_wait, 1);
  // While waiting, each step costs one cycle and makes no access. PC already points past SYNC, at
  // $1001.
  EXPECT_EQ(m.step(), 1);
  EXPECT_TRUE(m.trace.empty());
  EXPECT_EQ(m.cpu.pc, 0x1001);
  m.cpu.irq_pending = 1;   // I is set since reset
  EXPECT_EQ(m.step(), 2);  // the wait ends and NOP runs; the IRQ is not taken
  EXPECT_EQ(m.cpu.sync_wait, 0);
  EXPECT_EQ(m.cpu.pc, 0x1002);
  EXPECT_EQ(m.cpu.irq_pending, 1);
}

TEST(Cpu6809, SyncWithAnEnabledIrqTakesIt) {
  machine m;
  m.program(" ANDCC #$EF\n SYNC\n NOP\n");
  m.step();
  m.step();
  m.cpu.irq_pending = 1;
  // The wait ends and the interrupt is entered in the same step, at the usual 19 cycles; the NOP
  // after SYNC does not run first.
  EXPECT_EQ(m.step(), 19);
  EXPECT_EQ(m.cpu.pc, 0xA200);
  EXPECT_EQ(m.word(m.cpu.s + 10), 0x1003);  // returns to the instruction after SYNC
}

TEST(Cpu6809, CwaiStacksEverythingThenFirqCostsSevenAndRtiPullsAll) {
  machine m;
  // The operand is ANDed into CC before stacking: $50 after reset, and $AF leaves 0 there. E is
  // then set, so the stacked CC has $80 set and both masks clear.
  m.program(" CWAI #$AF\n NOP\n");
  m.mem[0xA300] = 0x3B;  // FIRQ handler: RTI
  m.cpu.d = 0xABCD;
  EXPECT_EQ(m.step(), 20);
  EXPECT_EQ(m.cpu.cwai_wait, 1);
  EXPECT_EQ(m.cpu.s, 0x0800 - 12);
  EXPECT_EQ(m.mem[m.cpu.s] & 0x80, 0x80);  // E set: the entire state is stacked
  EXPECT_EQ(m.mem[m.cpu.s] & 0x50, 0);     // I and F cleared by the operand
  EXPECT_EQ(m.step(), 1);
  EXPECT_TRUE(m.trace.empty());
  // CWAI has just cleared F, so it is set again by hand to show that, unlike SYNC, this wait goes
  // on through a masked request.
  m.cpu.cc |= 0x40;  // a masked FIRQ does not end the wait
  m.cpu.firq_pending = 1;
  EXPECT_EQ(m.step(), 1);
  m.cpu.cc &= static_cast<uint8_t>(~0x40);
  // Seven cycles rather than the usual ten for a FIRQ, because CWAI pushed the state beforehand
  // and only the vector has to be fetched.
  EXPECT_EQ(m.step(), 7);
  EXPECT_EQ(m.cpu.cwai_wait, 0);
  EXPECT_EQ(m.cpu.s, 0x0800 - 12);  // nothing more pushed
  EXPECT_EQ(m.cpu.pc, 0xA300);
  // D is wiped so that $ABCD can only come back from the stack.
  m.cpu.d = 0;
  // E was set by CWAI, not by the FIRQ, and RTI goes by the stacked bit: it pulls all 12 bytes and
  // S returns to $0800.
  EXPECT_EQ(m.step(), 15);  // RTI with E set pulls the entire state
  EXPECT_EQ(m.cpu.pc, 0x1002);
  EXPECT_EQ(m.cpu.d, 0xABCD);
  EXPECT_EQ(m.cpu.s, 0x0800);
}

TEST(Cpu6809, SwiFamilyVectorsAndMasks) {
  struct {
    const char* source;
    int cycles;
    uint16_t vector;
    uint8_t mask_after;
  } cases[] = {{" SWI", 19, 0xA100, 0x50}, {" SWI2", 20, 0xA400, 0x00}, {" SWI3", 20, 0xA500, 0x00}};
  for (const auto& c : cases) {
    machine m;
    m.program(c.source);
    m.cpu.cc = 0;
    EXPECT_EQ(m.step(), c.cycles) << c.source;
    EXPECT_EQ(m.cpu.pc, c.vector) << c.source;
    EXPECT_EQ(m.cpu.cc & 0x50, c.mask_after) << c.source;
    EXPECT_EQ(m.cpu.s, 0x0800 - 12) << c.source;
    EXPECT_EQ(m.mem[m.cpu.s], 0x80) << c.source;  // stacked CC: E set
  }
}

// RFFFF entries are the dummy reads the core makes during internal cycles. Cycles and trace are
// separate checks because not every cycle is recorded: CLR ,X costs 6 cycles but makes 4 accesses.
struct trace_case {
  const char* name;
  const char* source;
  int cycles;
  const char* trace;  // every bus access of the step, in order
};

// X = $2000, B = $03, A = $01, PC = $1000.
const trace_case trace_cases[] = {
    {"LDA ,X+", " LDA ,X+", 6, "R1000 R1001 R1002 RFFFF RFFFF R2000 "},
    {"LDA ,X++", " LDA ,X++", 7, "R1000 R1001 R1002 RFFFF RFFFF RFFFF R2000 "},
    {"LDA ,-X", " LDA ,-X", 6, "R1000 R1001 R1002 RFFFF RFFFF R1FFF "},
    {"LDA ,--X", " LDA ,--X", 7, "R1000 R1001 R1002 RFFFF RFFFF RFFFF R1FFE "},
    {"LDA ,X", " LDA ,X", 4, "R1000 R1001 R1002 R2000 "},
    {"LDA 5,X", " LDA 5,X", 5, "R1000 R1001 R1002 RFFFF R2005 "},
    {"LDA B,X", " LDA B,X", 5, "R1000 R1001 R1002 RFFFF R2003 "},
    {"LDA A,X", " LDA A,X", 5, "R1000 R1001 R1002 RFFFF R2001 "},
    {"LDA 8-bit,X", " LDA 100,X", 5, "R1000 R1001 R1002 R1003 R2064 "},
    {"LDA 16-bit,X", " LDA 1000,X", 8, "R1000 R1001 R1002 R1003 RFFFF RFFFF RFFFF R23E8 "},
    {"LDA D,X", " LDA D,X", 8, "R1000 R1001 R1002 R1003 RFFFF RFFFF RFFFF R2103 "},
    {"LDA n,PCR 8", " LDA $1013,PCR", 5, "R1000 R1001 R1002 RFFFF R1013 "},
    {"LDA n,PCR 16", " LDA $2000,PCR", 9, "R1000 R1001 R1002 R1003 RFFFF RFFFF RFFFF RFFFF R2000 "},
    {"LDA [,X]", " LDA [,X]", 7, "R1000 R1001 R1002 R2000 R2001 RFFFF R3000 "},
    {"LDA [$2000]", " LDA [$2000]", 9, "R1000 R1001 R1002 R1003 RFFFF R2000 R2001 RFFFF R3000 "},
    {"LDA [,X++]", " LDA [,X++]", 10, "R1000 R1001 R1002 RFFFF RFFFF RFFFF R2000 R2001 RFFFF R3000 "},
    {"undefined postbyte $87", " FCB $A6,$87", 4, "R1000 R1001 R2000 "},
    {"[,X+] still indirect", " FCB $A6,$90", 9, "R1000 R1001 R1002 RFFFF RFFFF R2000 R2001 RFFFF R3000 "},
    {"STA ,X writes only", " STA ,X", 4, "R1000 R1001 R1002 W2000 "},
    {"CLR ,X writes without reading", " CLR ,X", 6, "R1000 R1001 R1002 W2000 "},
    {"TST ,X reads once", " TST ,X", 6, "R1000 R1001 R1002 R2000 "},
    {"INC ,X reads then writes", " INC ,X", 6, "R1000 R1001 R1002 R2000 W2000 "},
    {"LDD ,X high byte first", " LDD ,X", 5, "R1000 R1001 R1002 R2000 R2001 "},
    {"STD ,X high byte first", " STD ,X", 5, "R1000 R1001 R1002 W2000 W2001 "},
    {"extended has no dummy", " LDA $2000", 5, "R1000 R1001 R1002 R2000 "},
    {"direct has no dummy", " LDA <$20", 4, "R1000 R1001 R0020 "},
    {"PSHS low byte first", " PSHS X", 7, "R1000 R1001 W07FF W07FE "},
    {"JSR pushes the return", " JSR $3000", 8, "R1000 R1001 R1002 W07FF W07FE "},
    {"page 2 LDY [,X]", " LDY [,X]", 9, "R1000 R1001 R1002 R1003 R2000 R2001 RFFFF R3000 R3001 "},
};

TEST(Cpu6809, IndexedModesMakeTheirDummyReads) {
  for (const auto& c : trace_cases) {
    machine m;
    m.program(c.source);
    // Registers are set to what the table assumes. For D,X the address is $2000 + $0103 = $2103,
    // for B,X it is $2003.
    m.cpu.x = 0x2000;
    m.cpu.d = 0x0103;
    // This is the pointer for the indirect cases: LDA [,X] reads $30 and $00 at $2000-$2001 and
    // then its operand at $3000.
    m.set_word(0x2000, 0x3000);
    EXPECT_EQ(m.step(), c.cycles) << c.name;
    EXPECT_EQ(describe(m.trace), c.trace) << c.name;
  }
}

TEST(Cpu6809, AutoIncrementRegisterSeenByTheInstructionItself) {
  machine m;
  // The two lines show opposite orders. STX ,X++ addresses $2000, steps X to $2002 and only then
  // stores X. LEAY ,Y+ steps Y to $3001 and then overwrites it with the effective address, the old
  // $3000.
  m.program(" STX ,X++\n LEAY ,Y+\n");
  m.cpu.x = 0x2000;
  m.cpu.y = 0x3000;
  m.step();
  EXPECT_EQ(m.word(0x2000), 0x2002);  // the updated X is stored
  m.step();
  EXPECT_EQ(m.cpu.y, 0x3000);  // LEAY ,Y+ keeps the old Y
}

// pc_after fixes how many bytes the core consumes. Immediate stores stop before their operand,
// which is fetched next as an opcode, while undefined page-2 and page-3 bytes take the operand of
// their addressing mode: 10 B1 12 34 ends at $1004.
struct illegal_case {
  const char* name;
  std::vector<uint8_t> bytes;
  int cycles;
  uint16_t pc_after;
  const char* note;
};

// The address in a note depends on the kind: unrecognized page-2 and page-3 opcodes name the byte
// after the prefix, $1001, while the STY and STS cases name the prefix, $1000.
const illegal_case illegal_cases[] = {
    {"page-0 hole", {0x01}, 2, 0x1001, "CPU0: Unrecognized opcode @1000: 01"},
    {"page-0 hole 0x3E", {0x3E}, 2, 0x1001, "CPU0: Unrecognized opcode @1000: 3E"},
    {"store immediate STA", {0x87, 0x55}, 2, 0x1001, "CPU0: illegal store-immediate opcode 87 @1000"},
    {"store immediate STD", {0xCD, 0x55, 0x55}, 2, 0x1001, "CPU0: illegal store-immediate opcode CD @1000"},
    {"page-2 prefix twice", {0x10, 0x10, 0x20}, 3, 0x1003, "CPU0: Unrecognized page-2 opcode @1001: 10 10"},
    {"page-2 extended", {0x10, 0xB1, 0x12, 0x34}, 3, 0x1004, "CPU0: Unrecognized page-2 opcode @1001: 10 B1"},
    {"page-2 immediate", {0x10, 0x80}, 3, 0x1002, "CPU0: Unrecognized page-2 opcode @1001: 10 80"},
    {"STY immediate", {0x10, 0x8F, 0x12, 0x34}, 3, 0x1002, "CPU0: illegal STY immediate @1000"},
    {"STS immediate", {0x10, 0xCF, 0x12, 0x34}, 3, 0x1002, "CPU0: illegal STS immediate @1000"},
    {"page-3 byte", {0x11, 0x00}, 3, 0x1002, "CPU0: Unrecognized page-3 opcode @1001: 11 00"},
    {"page-3 direct", {0x11, 0x9F, 0x40}, 3, 0x1003, "CPU0: Unrecognized page-3 opcode @1001: 11 9F"},
};

TEST(Cpu6809, IllegalEncodingsAreDiagnosedAndChangeNothingElse) {
  for (const auto& c : illegal_cases) {
    machine m;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) m.mem[0x1000 + i] = c.bytes[i];
    m.cpu.d = 0x1234;
    m.cpu.x = 0x2000;
    m.cpu.cc = 0x50;
    // A snapshot for comparing registers only; it is never stepped.
    cpu6809 before = m.cpu;
    EXPECT_EQ(m.step(), c.cycles) << c.name;
    EXPECT_EQ(m.cpu.pc, c.pc_after) << c.name;
    EXPECT_EQ(m.cpu.d, before.d) << c.name;
    EXPECT_EQ(m.cpu.x, before.x) << c.name;
    EXPECT_EQ(m.cpu.cc, before.cc) << c.name;
    EXPECT_EQ(m.cpu.s, before.s) << c.name;
    // Exactly one note: the step must report the encoding once, and nothing is left over, since
    // the machine's constructor cleared the store.
    EXPECT_EQ(cpu6809_diagnostics.count, 1u) << c.name;
    EXPECT_STREQ(cpu6809_diagnostics.text[0], c.note) << c.name;
    // No write at all, so an illegal store must not reach memory even with its operand bytes
    // present.
    for (const auto& a : m.trace) EXPECT_EQ(a.kind, 'R') << c.name;
  }
}

// The addressing mode is worked out in full before the opcode is rejected: X moves by 2 and the
// dummy reads happen, seven accesses in all. The step still returns only 3 cycles.
TEST(Cpu6809, IllegalPage2IndexedKeepsItsWorkButNotItsCycles) {
  machine m;
  m.mem[0x1000] = 0x10;
  m.mem[0x1001] = 0xA0;  // page-2 byte with no instruction, indexed mode
  m.mem[0x1002] = 0x81;  // ,X++
  m.cpu.x = 0x2000;
  EXPECT_EQ(m.step(), 3);
  EXPECT_EQ(m.cpu.x, 0x2002);
  EXPECT_EQ(m.cpu.pc, 0x1003);
  EXPECT_EQ(describe(m.trace), "R1000 R1001 R1002 R1003 RFFFF RFFFF RFFFF ");
}

TEST(Cpu6809, DiagnosticsKeepTheFirstFourAndCountTheRest) {
  machine m;
  for (int i = 0; i < 6; ++i) m.mem[0x1000 + i] = 0x01;
  // The number appears in the text as the CPU1 prefix, which tells notes from different CPUs apart
  // in the shared store.
  m.cpu.cpu_number = 1;
  for (int i = 0; i < 6; ++i) m.step();
  EXPECT_EQ(cpu6809_diagnostics.count, 6u);
  // Index 3 is the last slot kept, and it holds the fourth note, from $1003. The notes from $1004
  // and $1005 only raise the count to 6.
  EXPECT_STREQ(cpu6809_diagnostics.text[3], "CPU1: Unrecognized opcode @1003: 01");
  cpu6809_note("%0300d", 7);  // longer than a slot: truncated, still counted
  EXPECT_EQ(cpu6809_diagnostics.count, 7u);
  // With the four slots full, the long note above was counted but not kept. Clearing frees slot 0,
  // so the truncation itself can be looked at.
  cpu6809_clear_notes();
  cpu6809_note("%0300d", 7);
  // The format yields 300 digits. 159 of them and the terminating zero make 160 bytes.
  EXPECT_EQ(std::strlen(cpu6809_diagnostics.text[0]), 159u);
}

TEST(Cpu6809, PatternDecodedPage2And3Aliases) {
  // Second bytes that are not the documented opcodes but still decode to an instruction. Unlike
  // the illegal encodings, they must run and leave no note.
  struct {
    std::vector<uint8_t> bytes;
    int cycles;
    uint16_t pc_after;
    uint8_t z_after;
  } cases[] = {
      {{0x10, 0x03, 0x12, 0x34}, 5, 0x1004, 0x04},  // CMPD #$1234 with D = $1234: Z
      {{0x10, 0x4E, 0x12, 0x34}, 4, 0x1004, 0x00},  // LDS #$1234
      {{0x11, 0xC3, 0x00, 0x00}, 5, 0x1004, 0x04},  // CMPU #0 with U = 0
      {{0x10, 0x20, 0x00, 0x10}, 6, 0x1014, 0x00},  // long branch always
  };
  for (const auto& c : cases) {
    machine m;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) m.mem[0x1000 + i] = c.bytes[i];
    m.cpu.d = 0x1234;
    m.cpu.u = 0;
    // CC starts at 0, so a Z bit afterwards comes from the comparison. For the long branch the
    // target is $1004 + $0010 = $1014.
    m.cpu.cc = 0;
    EXPECT_EQ(m.step(), c.cycles);
    EXPECT_EQ(m.cpu.pc, c.pc_after);
    EXPECT_EQ(m.cpu.cc & 0x04, c.z_after);
    EXPECT_EQ(cpu6809_diagnostics.count, 0u);
  }
  // The LDS alias again, now for its effects: it has to load S and arm NMI like the regular
  // opcode.
  machine m;
  m.mem[0x1000] = 0x10;
  m.mem[0x1001] = 0x4E;
  m.mem[0x1002] = 0x07;
  m.mem[0x1003] = 0x00;
  m.step();
  EXPECT_EQ(m.cpu.s, 0x0700);
  EXPECT_EQ(m.cpu.nmi_armed, 1);
}

TEST(Cpu6809, TransferRegisterCodes) {
  // d and x are the results from D = $12AB and X = $5678. In EXG A,X both width rules apply at
  // once: X becomes $FF12 from A, and A takes $78, the low byte of the old X, giving D = $78AB.
  struct {
    const char* source;
    uint16_t d, x;
  } cases[] = {
      {" TFR A,X", 0x12AB, 0xFF12},  // 8-bit source reads $FF00 + value
      {" TFR X,A", 0x78AB, 0x5678},  // 8-bit destination keeps the low byte
      {" TFR 6,X", 0x12AB, 0xFFFF},  // undefined source reads $FFFF
      {" TFR X,7", 0x12AB, 0x5678},  // undefined destination takes nothing
      {" TFR X,D", 0x5678, 0x5678}, {" EXG A,X", 0x78AB, 0xFF12},
      {" EXG X,6", 0x12AB, 0xFFFF}, {" EXG B,A", 0xAB12, 0x5678},
  };
  for (const auto& c : cases) {
    machine m;
    m.program(c.source);
    m.cpu.d = 0x12AB;
    m.cpu.x = 0x5678;
    m.step();
    EXPECT_EQ(m.cpu.d, c.d) << c.source;
    EXPECT_EQ(m.cpu.x, c.x) << c.source;
  }
  machine m;
  // One value is passed along a chain: A = $0F goes to CC, from CC to B, which makes D $0F0F, and
  // from A to DP. Each step checks another 8-bit register code.
  m.program(" TFR A,CC\n TFR CC,B\n TFR A,DP\n");
  m.cpu.d = 0x0F00;
  m.step();
  EXPECT_EQ(m.cpu.cc, 0x0F);
  m.step();
  EXPECT_EQ(m.cpu.d, 0x0F0F);
  m.step();
  EXPECT_EQ(m.cpu.dp, 0x0F);
}

// Logs each offset it is asked for, so the test can tell both that the handler was used and what
// address arithmetic the core did.
uint8_t low_handler(uint32_t offset, const bus_region& r) {
  static_cast<std::vector<uint32_t>*>(r.context)->push_back(offset);
  return offset == 0 ? 0x86 : 0x12;  // LDA #$12
}

TEST(Cpu6809, RegionListsFirstMatchDirectDataAndUnmappedSpace) {
  std::vector<uint32_t> offsets;
  std::array<uint8_t, 0x100> high{};
  // Direct data is indexed from the region's first address, so $FFFE lands at $FFFE - $FF00 = $FE.
  high[0xFE] = 0x10;  // reset vector $1000 in direct data at $FF00-$FFFF
  high[0xFF] = 0x00;
  std::array<uint8_t, 0x100> page{};
  const bus_region reads[] = {
      {0x1000, 0x10FF, low_handler, nullptr, nullptr, &offsets},
      {0x1000, 0x1FFF, nullptr, nullptr, page.data(), nullptr},  // shadowed by the first entry
      {0xFF00, 0xFFFF, nullptr, nullptr, high.data(), nullptr},
      {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr},
  };
  std::array<uint8_t, 0x100> ram{};
  // A nonzero start value makes the zero written by NEG visible.
  ram[0] = 0x55;
  const bus_region writes[] = {
      {0x0200, 0x02FF, nullptr, nullptr, ram.data(), nullptr},
      {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr},
  };
  cpu6809 cpu;
  cpu6809_init(cpu, 0, reads, writes);
  cpu6809_reset(cpu);
  EXPECT_EQ(cpu.pc, 0x1000);
  EXPECT_EQ(cpu6809_step(cpu), 2);  // $12 $12: LDA #$12
  EXPECT_EQ(cpu6809_a(cpu), 0x12);
  EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 1}));  // handler gets address - first_address
  // Unmapped space reads as 0, so both the opcode and its operand are 0, and DP alone decides
  // which address NEG works on.
  cpu.pc = 0x5000;                                    // unmapped: reads 0 = NEG <$00
  cpu.dp = 0x02;
  EXPECT_EQ(cpu6809_step(cpu), 6);  // NEG $0200: reads 0 (unmapped), writes 0 into ram
  EXPECT_EQ(ram[0], 0);
  cpu.pc = 0x5000;
  cpu.dp = 0x30;  // NEG $3000: the write is dropped
  EXPECT_EQ(cpu6809_step(cpu), 6);
  EXPECT_EQ(ram[0], 0);
}

// Layouts whose boundaries fall inside 256-byte pages, with earlier entries reaching into later
// ones: every address must be served by the first entry that covers it, as a scan of the list
// finds it, through whichever path the core takes.
uint8_t tagged_read(uint32_t offset, const bus_region& r) {
  // The context is a number here, not a pointer, and is never followed. With tag $40, offset 5
  // reads as $45, so the result names both the region and the offset.
  return static_cast<uint8_t>(reinterpret_cast<uintptr_t>(r.context) + offset);
}
// Packs offset and value into one number: $EE written at offset $F5 is logged as $F5EE.
void logged_write(uint32_t offset, uint8_t value, const bus_region& r) {
  static_cast<std::vector<uint32_t>*>(r.context)->push_back(offset << 8 | value);
}

TEST(Cpu6809, EveryAddressIsServedByTheFirstRegionCoveringIt) {
  std::array<uint8_t, 0x10000> a{}, b{};
  // The odd factors make neighbouring bytes differ, so an offset that is wrong by one shows up in
  // the comparison.
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = static_cast<uint8_t>(i * 7 + 1);
    b[i] = static_cast<uint8_t>(i * 13 + 5);
  }
  auto* tag1 = reinterpret_cast<void*>(uintptr_t{0x40});
  auto* tag2 = reinterpret_cast<void*>(uintptr_t{0x90});
  const bus_region end{bus_list_end, 0, nullptr, nullptr, nullptr, nullptr};
  std::vector<uint32_t> log1, log2;
  const std::vector<std::vector<bus_region>> read_layouts = {
      {{0x2010, 0x201F, tagged_read, nullptr, nullptr, tag1},  // inside the next entry's first page
       {0x2000, 0x2FFF, nullptr, nullptr, a.data(), nullptr},
       {0x3080, 0x30FF, nullptr, nullptr, b.data(), nullptr},  // starts mid-page, the rest unmapped
       {0x0000, 0xFFFF, tagged_read, nullptr, nullptr, tag2},  // below everything else
       end},
      {{0x1000, 0x107F, nullptr, nullptr, a.data(), nullptr},  // RAM and I/O share a page
       {0x9000, 0x907F, nullptr, nullptr, a.data(), nullptr},
       {0x0000, 0x3FFF, tagged_read, nullptr, nullptr, tag1},
       {0x4000, 0x41FE, nullptr, nullptr, b.data(), nullptr},  // ends one byte short of a page
       {0x41FF, 0x41FF, tagged_read, nullptr, nullptr, tag2},
       {0x8000, 0xBFFF, tagged_read, nullptr, nullptr, tag2},
       end},
  };
  for (const auto& reads : read_layouts) {
    const bus_region writes[] = {{0x0005, 0x00FA, nullptr, logged_write, nullptr, &log1},
                                 {0x0000, 0x01FF, nullptr, nullptr, b.data(), nullptr},
                                 {0x0300, 0x03FF, nullptr, logged_write, nullptr, &log2},
                                 {0x0301, 0x0301, nullptr, nullptr, a.data(), nullptr},  // shadowed
                                 end};
    cpu6809 cpu;
    cpu6809_init(cpu, 0, reads.data(), writes);
    // A 32-bit counter, since a 16-bit one could never exceed $FFFF and the loop would not end.
    for (uint32_t addr = 0; addr <= 0xFFFF; ++addr) {
      uint8_t expect = 0;
      // The plain scan that the core's answer must match. In the first layout $2015 hits the
      // tagged entry at offset 5 and gives $45, while $2020 falls through to the next one and
      // gives a[$20] = $E1. With no match the expected value stays 0.
      for (const bus_region& r : reads) {
        if (r.first_address == bus_list_end) break;
        if (addr < r.first_address || addr > r.last_address) continue;
        const uint32_t offset = addr - r.first_address;
        expect = r.read_handler ? r.read_handler(offset, r) : r.direct_data[offset];
        break;
      }
      ASSERT_EQ(cpu6809_bus_read(cpu, static_cast<uint16_t>(addr)), expect) << std::hex << addr;
    }
    // The write sweep changes b, which the read layouts also serve from. It is put back at the end
    // of the round so the next layout starts from the same bytes.
    std::array<uint8_t, 0x10000> b_before = b;
    log1.clear();
    log2.clear();
    // Covers the mapped ranges and the gaps at $0200-$02FF and $0400-$04FF, where writes go
    // nowhere.
    for (uint32_t addr = 0; addr <= 0x04FF; ++addr) cpu6809_bus_write(cpu, static_cast<uint16_t>(addr), 0xEE);
    for (uint32_t addr = 0; addr <= 0x01FF; ++addr) {
      // These addresses belong to the logging entry listed first, so the memory behind the second
      // entry must stay unchanged there.
      const bool logged = addr >= 0x0005 && addr <= 0x00FA;
      EXPECT_EQ(b[addr], logged ? b_before[addr] : 0xEE) << std::hex << addr;
    }
    EXPECT_EQ(b[0x200], b_before[0x200]);  // unmapped: dropped
    // $0005 to $00FA inclusive is $F6 addresses, one log entry for each, with offsets from 0 to
    // $F5.
    ASSERT_EQ(log1.size(), 0xF6u);
    EXPECT_EQ(log1.front(), 0x00EEu);  // offset 0
    EXPECT_EQ(log1.back(), 0xF5EEu);
    ASSERT_EQ(log2.size(), 0x100u);
    // Address $0301 is offset 1 of this region. It must be logged although a later entry names
    // exactly that address.
    EXPECT_EQ(log2[1], 0x01EEu);
    EXPECT_EQ(a[0x0000], 1u);  // the shadowed direct entry never sees its write
    b = b_before;
  }
}

// An owner's direct pages serve their bytes without the handler, whole pages only; a list the
// owner replaces between steps is followed from the next step on, its direct pages forgotten.
TEST(Cpu6809, DirectPagesOfTheOwnerAndReplacedLists) {
  std::vector<uint32_t> log;
  auto* tag = reinterpret_cast<void*>(uintptr_t{0x40});
  const bus_region handler_reads[] = {{0x0000, 0xFFFF, tagged_read, nullptr, nullptr, tag},
                                      {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
  const bus_region handler_writes[] = {{0x0000, 0xFFFF, nullptr, logged_write, nullptr, &log},
                                       {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
  std::array<uint8_t, 0x10000> data{}, ram{};
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  cpu6809 cpu;
  cpu6809_init(cpu, 0, handler_reads, handler_writes);
  // The data pointer belongs to $1080, so $1100 reads data[$80]. Page $10 is only half covered and
  // stays with the handler as a whole, even at $1080; page $22 ends exactly at $22FF and is served
  // directly.
  cpu6809_direct_reads(cpu, 0x1080, 0x22FF, data.data());  // page 0x10 only partly inside
  cpu6809_direct_writes(cpu, 0x0200, 0x02FF, ram.data());
  const struct {
    uint16_t addr;
    uint8_t expect;
  } reads[] = {{0x107F, 0x40 + 0x7F},  {0x1080, 0x40 + 0x80}, {0x1100, data[0x80]},
               {0x22FF, data[0x127F]}, {0x2300, 0x40 + 0x00}, {0x0000, 0x40}};
  for (const auto& r : reads) EXPECT_EQ(cpu6809_bus_read(cpu, r.addr), r.expect) << std::hex << r.addr;
  cpu6809_bus_write(cpu, 0x0250, 0x99);
  cpu6809_bus_write(cpu, 0x0300, 0x98);
  EXPECT_EQ(ram[0x50], 0x99);
  // Only the write to $0300 reaches the handler, logged as offset $0300 and value $98. The one to
  // $0250 went straight into ram.
  EXPECT_EQ(log, (std::vector<uint32_t>{0x030098}));

  // The owner swaps in plain memory holding LDA #$42 at 0x1100.
  std::array<uint8_t, 0x10000> plain{};
  plain[0x1100] = 0x86;
  plain[0x1101] = 0x42;
  const bus_region plain_reads[] = {{0x0000, 0xFFFF, nullptr, nullptr, plain.data(), nullptr},
                                    {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
  const bus_region plain_writes[] = {{0x0000, 0xFFFF, nullptr, nullptr, plain.data(), nullptr},
                                     {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
  // Only the two pointers change, with no second init call; the core has to notice this by itself
  // at the next step.
  cpu.read_regions = plain_reads;
  cpu.write_regions = plain_writes;
  cpu.pc = 0x1100;
  // A direct page that was still remembered would supply data[$80] = $83 as the opcode at $1100
  // instead of $86, and A would not end up as $42.
  EXPECT_EQ(cpu6809_step(cpu), 2);
  EXPECT_EQ(cpu6809_a(cpu), 0x42);
  cpu6809_bus_write(cpu, 0x0250, 0x77);
  EXPECT_EQ(plain[0x0250], 0x77);
  // The old direct write page covered $0250 too. The earlier $99 still there and a log of one
  // entry show that neither former target received the new write.
  EXPECT_EQ(ram[0x50], 0x99);
  EXPECT_EQ(log.size(), 1u);
}

// Each pair is a start address and the bytes expected from there on once the program has ended.
struct program_case {
  const char* file;
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> expect;
};

const program_case programs[] = {
    {"sort_sum.asm",
     {{0x0100, {0x00, 0x03, 0x11, 0x22, 0x3C, 0x42, 0x55, 0x5A, 0x77, 0x7F, 0x80, 0x99, 0xA5, 0xC8, 0xE1, 0xFF}},
      {0x0110, {0x06, 0xBF, 0x05, 0x10, 0xC1, 0x68}}}},
    {"bcd_flags.asm", {{0x0100, {0x23, 0x01, 0x0D, 0xF0, 0x2A, 0x09, 0x10, 0x80, 0x03, 0x42, 0xBE, 0xEF, 0x11}}}},
    {"indexed_data.asm",
     {{0x0100, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x06, 0x03, 0x07, 0x08, 0x04, 0x08, 0x02, 0x04}},
      {0x0110, {0xAA, 0xAA, 0x56, 0x78, 0x09, 0x00, 0x06, 0x01, 0x01, 0x08, 0x04, 0x03}}}},
};

// The test programs run from reset to their end signal (the next instruction is SWI).
TEST(Cpu6809, TestProgramsReachTheirEndWithTheDocumentedResults) {
  for (const auto& p : programs) {
    machine m;
    std::string path = std::string(CORVANE_SOURCE_DIR) + "/tests/tools/m6809/programs/" + p.file;
    m6809::asm_result r = m6809::assemble_file(path);
    ASSERT_TRUE(r.ok()) << p.file;
    // Copies the whole image, unlike program(), so the constructor's vectors are replaced by the
    // image's own bytes. The CPU must therefore be reset again to start at the program's reset
    // vector.
    std::copy(r.image.begin(), r.image.end(), m.mem.begin());
    cpu6809_reset(m.cpu);
    uint64_t cycles = 0;
    int steps = 0;
    // The opcode is looked at in mem directly, which adds nothing to the trace, and the loop stops
    // before the SWI runs. The step limit turns a program that never ends into a failure instead
    // of a hang.
    while (m.mem[m.cpu.pc] != 0x3F && steps < 2000000) {
      // Calls the core directly rather than m.step(), which would clear the trace each time; the
      // write check below needs the accesses of the whole run.
      cycles += static_cast<uint64_t>(cpu6809_step(m.cpu));
      ++steps;
    }
    ASSERT_LT(steps, 2000000) << p.file << " did not reach its SWI";
    EXPECT_EQ(cpu6809_diagnostics.count, 0u) << p.file;
    for (const auto& a : m.trace)  // the programs' contract: writes only below $3000
      if (a.kind == 'W') {
        EXPECT_LE(a.address, 0x2FFF) << p.file;
      }
    for (const auto& [at, bytes] : p.expect)
      for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(m.mem[at + i], bytes[i]) << p.file << " at $" << std::hex << at + i;
    std::printf("%s: %d instructions, %llu cycles\n", p.file, steps, static_cast<unsigned long long>(cycles));
  }
}

}  // namespace

// The execution model with small hand-written routines in the form generated code takes.
#include "machine/recompiled/runtime.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct access {
  char kind;  // 'r' or 'w'
  uint16_t addr;
  uint8_t value;
};

struct halted {};  // the test's stand-in for the watchdog abandoning the CPU's fiber

struct test_board {
  std::vector<access> io;
  int syncs = 0;
  bool irq_pending = false;
  int irqs_taken = 0;
  uint8_t bank_latch = 0;
  // The runtime counts halts here through the pointer that SetUp puts in main_board.
  uint32_t swi = 0;
  uint64_t halt_after = 0;  // sync throws halted once cycles reach this (0: never)
  // Runs inside irq_routine before it changes any register, while the interrupt frame is still on
  // the stack.
  void (*irq_body)() = nullptr;
  int passes = 0;
};
// Global because the board callbacks take no context argument. SetUp assigns a fresh value in
// place, so the pointer to swi stays valid.
test_board g_board;

uint8_t board_io_read(uint16_t addr) {
  // The value carries the low address digit, so a result shows which address was read: 0x4305
  // gives 0xA5.
  const uint8_t v = static_cast<uint8_t>(0xA0 | (addr & 0x0F));
  g_board.io.push_back({'r', addr, v});
  return v;
}
void board_io_write(uint16_t addr, uint8_t value) {
  g_board.io.push_back({'w', addr, value});
  if (addr == 0x4320) g_board.bank_latch = value & 1;
}
uint8_t board_bank() { return g_board.bank_latch; }
void board_sync() {
  ++g_board.syncs;
  // Checked before the IRQ, so a halt wins over a pending interrupt. The exception is the only way
  // out of the runtime's endless halt loop.
  if (g_board.halt_after && main_cpu.cycles >= g_board.halt_after) throw halted{};
  if (g_board.irq_pending && !main_cpu.I) {
    g_board.irq_pending = false;
    irq_enter(irq_pushed_pc);
  }
}
void board_pass() { ++g_board.passes; }

// IRQ routine: counts, clobbers registers, RTI (15 cycles).
void irq_routine() {
  ++g_board.irqs_taken;
  if (g_board.irq_body) g_board.irq_body();
  // Overwrites registers and flags so that a test can tell whether the interrupt frame restored
  // them.
  main_cpu.A = 0x11;
  main_cpu.X = 0x2222;
  main_cpu.U = 0x3333;
  main_cpu.N = main_cpu.Z = main_cpu.V = main_cpu.C = 1;
  main_cpu.cycles += 15;
}

class Runtime : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&main_cpu, 0, sizeof main_cpu);
    main_cpu.I = 1;
    main_cpu.S = 0x5F00;
    // The largest possible deadline keeps the cycle checks quiet until a test sets its own.
    main_cpu.deadline = ~0ull;
    g_board = test_board{};
    // Assigning the whole struct also undoes callbacks that an earlier test replaced, such as
    // sync. main_routines is not reset here, so tests that call through the table set it
    // themselves.
    main_board = {board_io_read, board_io_write, board_bank, board_sync, board_pass, irq_routine, &g_board.swi};
  }
};

TEST_F(Runtime, BankedReadsAndWriteFilter) {
  main_cpu.memory[0x6123] = 0x01;
  // Bank 1 of the window lies 0xA000 above bank 0 in the memory array: 0x6123 + 0xA000 = 0x10123.
  // Address 0x8123 is outside the window and reads the same in both banks.
  main_cpu.memory[0x10123] = 0x02;
  main_cpu.memory[0x8123] = 0x03;
  EXPECT_EQ(mem_read8(0x6123), 0x01);
  EXPECT_EQ(mem_read8(0x8123), 0x03);
  main_cpu.bank = 1;
  EXPECT_EQ(mem_read8(0x6123), 0x02);
  EXPECT_EQ(mem_read8(0x8123), 0x03);
  EXPECT_EQ(mem_read16(0x6122), 0x0002);

  // Rows sit on the edges of the writable ranges: 0x2FFF is stored and 0x3000 is not, 0x5FFF is
  // stored and 0x6000 is not. Memory at these addresses starts at zero, so a stored 0x5A shows.
  const struct {
    uint16_t addr;
    bool stored;
  } writes[] = {{0x3000, false}, {0x4000, false}, {0x9000, false}, {0x2FFF, true},
                {0x4800, true},  {0x5FFF, true},  {0x6000, false}, {0x0000, true}};
  for (const auto& w : writes) {
    const uint8_t before = main_cpu.memory[w.addr];
    mem_write8(w.addr, 0x5A);
    EXPECT_EQ(main_cpu.memory[w.addr], w.stored ? 0x5A : before) << std::hex << w.addr;
  }
  EXPECT_TRUE(g_board.io.empty());
  EXPECT_EQ(g_board.syncs, 0);
}

TEST_F(Runtime, SixteenBitAccessesAcrossTheIoWindow) {
  // The first byte's address decides here: 0x47FF is in the I/O window, so the second byte also
  // goes to the decoder although 0x4800 alone is RAM.
  mem_write16(0x47FF, 0x1234);  // both bytes through the decoder, one sync
  ASSERT_EQ(g_board.io.size(), 2u);
  EXPECT_EQ(g_board.io[0].addr, 0x47FF);
  EXPECT_EQ(g_board.io[0].value, 0x12);
  EXPECT_EQ(g_board.io[1].addr, 0x4800);
  EXPECT_EQ(g_board.io[1].value, 0x34);
  EXPECT_EQ(main_cpu.memory[0x4800], 0);
  EXPECT_EQ(g_board.syncs, 1);

  g_board.io.clear();
  mem_write16(0x42FF, 0xABCD);  // high byte dropped, low byte to the decoder at 0x4300
  EXPECT_EQ(main_cpu.memory[0x42FF], 0);
  ASSERT_EQ(g_board.io.size(), 1u);
  EXPECT_EQ(g_board.io[0].addr, 0x4300);
  EXPECT_EQ(g_board.io[0].value, 0xCD);

  g_board.io.clear();
  main_cpu.memory[0x42FF] = 0x77;
  // The high byte comes from memory at 0x42FF and the low byte from the decoder at 0x4300, which
  // answers 0xA0.
  EXPECT_EQ(mem_read16(0x42FF), 0x77A0);
  EXPECT_EQ(mem_read16(0x4305), 0xA5A6);
  // One sync for the first write, then one each for the write at 0x42FF and the two reads: a
  // 16-bit access syncs once, not once per byte.
  EXPECT_EQ(g_board.syncs, 4);
}

TEST_F(Runtime, IoWriteRefreshesTheBank) {
  main_cpu.memory[0x7000] = 1;
  main_cpu.memory[0x7000 + second_bank_offset] = 2;
  mem_write8(0x4320, 1);
  EXPECT_EQ(main_cpu.bank, 1);
  EXPECT_EQ(mem_read8(0x7000), 2);
  // The low byte lands on 0x4320 and clears the board's latch, while main_cpu.bank keeps its old
  // value of 1.
  mem_write16(0x431F, 0x0000);  // a 16-bit write does not refresh the bank
  EXPECT_EQ(g_board.bank_latch, 0);
  EXPECT_EQ(main_cpu.bank, 1);
}

// Routines of a small table: each adds its mark to A.
void r6000() { main_cpu.A = static_cast<uint8_t>(main_cpu.A + 1); }
void r7000_bank1() { main_cpu.A = static_cast<uint8_t>(main_cpu.A + 0x10); }
void r9000() { main_cpu.A = static_cast<uint8_t>(main_cpu.A + 0x40); }
// Rows are ordered by bank, then address. The routines add 1, 0x10 and 0x40, so the sum in A tells
// which of them ran.
const routine_entry table_rows[] = {
    {0x6000, 0, flag_out_all, r6000, "L6000"},
    {0x9000, 0, flag_out_all, r9000, "L9000"},
    {0x6000, 1, flag_out_all, r6000, "K6000"},
    {0x7000, 1, 0, r7000_bank1, "K7000"},
};

TEST_F(Runtime, IndirectTransfersThroughTheTable) {
  main_routines = {table_rows, 4};
  call_address(0x6000);
  call_address(0x9000);
  EXPECT_EQ(main_cpu.A, 0x41);
  main_cpu.bank = 1;
  call_address(0x7000);
  call_address(0x6000);
  call_address(0x9000);  // outside the window the bank does not count
  // The second group adds 0x51 to the earlier 0x41, giving 0x92 without overflowing the byte.
  EXPECT_EQ(main_cpu.A, 0x41 + 0x10 + 1 + 0x40);

  ASSERT_NE(find_routine(0x7000, 1), nullptr);
  EXPECT_STREQ(find_routine(0x7000, 1)->label, "K7000");
  EXPECT_EQ(find_routine(0x7000, 0), nullptr);
  EXPECT_STREQ(find_routine(0x9000, 1)->label, "L9000");
  // The lookup wants an exact address; routine_at_or_below is the one that accepts addresses
  // inside a routine.
  EXPECT_EQ(find_routine(0x9001, 0), nullptr);
}

TEST_F(Runtime, MissingTargetHaltsUntilTheWatchdog) {
  main_routines = {table_rows, 4};
  main_cpu.bank = 1;
  main_cpu.I = 0;
  main_cpu.cycles = 1000;
  // Ten turns of 3 cycles lead from 1000 to 1030, where board_sync throws.
  g_board.halt_after = 1030;
  g_board.irq_pending = true;
  EXPECT_THROW(call_address(0x9003), halted);
  EXPECT_EQ(g_board.swi, 1u);
  EXPECT_EQ(main_cpu.I, 1);
  EXPECT_EQ(main_cpu.cycles, 1030u);  // 3 cycles per turn of the halt loop
  EXPECT_EQ(g_board.irqs_taken, 0);   // I stays set: no IRQ is taken

  // A row that exists in bank 0 only is missed while bank 1 is selected.
  const routine_entry only_bank0[] = {{0x6800, 0, 15, r6000, "L6800"}};
  main_routines = {only_bank0, 1};
  g_board.halt_after = main_cpu.cycles + 3;
  EXPECT_THROW(call_address(0x6800), halted);
  EXPECT_EQ(g_board.swi, 2u);
}

struct halt_seen {
  halt_cause cause;
  uint16_t address;
  uint8_t bank;
};
std::vector<halt_seen> g_halts;
void record_halt(halt_cause cause, uint16_t address, uint8_t bank) { g_halts.push_back({cause, address, bank}); }

TEST_F(Runtime, HaltsTellTheBoardWhere) {
  main_routines = {table_rows, 4};
  main_board.halted = record_halt;
  g_halts.clear();
  main_cpu.bank = 1;
  // Cycles start at 0, so the first turn of the halt loop already passes this limit, and later
  // halts stop as early.
  g_board.halt_after = 1;
  EXPECT_THROW(call_address(0x7003), halted);
  EXPECT_THROW(trap_halt(0x7010), halted);  // an SWI in the window: the selected bank
  EXPECT_THROW(trap_halt(0x9010), halted);
  ASSERT_EQ(g_halts.size(), 3u);
  EXPECT_EQ(g_halts[0].cause, halt_cause::bad_target);
  EXPECT_EQ(g_halts[0].address, 0x7003);
  EXPECT_EQ(g_halts[0].bank, 1);
  EXPECT_EQ(g_halts[1].cause, halt_cause::swi);
  EXPECT_EQ(g_halts[1].bank, 1);
  EXPECT_EQ(g_halts[2].address, 0x9010);
  EXPECT_EQ(g_halts[2].bank, 0);
  EXPECT_EQ(g_board.swi, 3u);
}

TEST(HaltReport, RoutineAtOrBelowKeepsToTheBank) {
  // A local table and a local cpu_state are enough here, so this test needs no fixture.
  const routine_entry rows[] = {
      {0x6000, 0, 0, r6000, "L6000"}, {0x9000, 0, 0, r9000, "L9000"}, {0x7000, 1, 0, r7000_bank1, "K7000"}};
  const routine_table table{rows, 3};
  const struct {
    uint16_t address;
    uint8_t bank;
    const char* label;  // null: none
  } cases[] = {
      {0x9003, 0, "L9000"}, {0x9000, 1, "L9000"}, {0x8FFF, 1, "L6000"},
      {0x7FFF, 1, "K7000"}, {0x7000, 1, "K7000"}, {0x6FFF, 1, nullptr},  // below every bank-1 row: not a bank-0 row
      {0x6FFF, 0, "L6000"}, {0x5FFF, 0, nullptr},
  };
  for (const auto& c : cases) {
    const routine_entry* r = routine_at_or_below(table, c.address, c.bank);
    if (!c.label) EXPECT_EQ(r, nullptr) << std::hex << c.address;
    else if (!r) ADD_FAILURE() << std::hex << c.address << " found nothing";
    else EXPECT_STREQ(r->label, c.label) << std::hex << c.address;
  }

  // The expected CC of 84 is E (0x80), which is reported as set, plus Z (0x04). An address past
  // the routine's start prints the distance, 0x7003 - 0x7000 = 3; an exact hit prints the label
  // alone.
  cpu_state c{};
  c.A = 0x12;
  c.S = 0x4FF0;
  c.DP = 0x48;
  c.Z = 1;
  c.cycles = 99;
  char text[200];
  EXPECT_STREQ(describe_halt(text, sizeof text, halt_cause::bad_target, 0x7003, 1, c, table),
               "no routine at $7003 (bank 1), nearest routine below: K7000+$3; A=12 B=00 X=0000 Y=0000 U=0000 "
               "S=4FF0 DP=48 CC=84 cycles=99");
  EXPECT_STREQ(describe_halt(text, sizeof text, halt_cause::swi, 0x9000, 0, c, table),
               "SWI at $9000 (bank 0), routine L9000; A=12 B=00 X=0000 Y=0000 U=0000 S=4FF0 DP=48 CC=84 cycles=99");
}

TEST_F(Runtime, InterruptFrame) {
  main_cpu.A = 0xA1;
  main_cpu.B = 0xB2;
  main_cpu.DP = 0x48;
  main_cpu.X = 0x1234;
  main_cpu.Y = 0x5678;
  main_cpu.U = 0x9ABC;
  main_cpu.S = 0x5000;
  main_cpu.H = 1;
  main_cpu.N = 0;
  main_cpu.Z = 1;
  main_cpu.V = 0;
  main_cpu.C = 1;
  main_cpu.I = 0;
  main_cpu.cycles = 500;
  // Static so that the lambda below can reach it without a capture, which a plain function pointer
  // requires.
  static uint8_t frame[12];
  g_board.irq_body = [] { std::memcpy(frame, &main_cpu.memory[main_cpu.S], 12); };
  g_board.irq_pending = true;
  cpu_sync();
  EXPECT_EQ(g_board.irqs_taken, 1);
  // From the lowest address up: CC, A, B, DP, X, Y, U, PC, 12 bytes in all, so S is 0x4FF4 inside
  // the handler. CC is 0x80 + 0x20 + 0x04 + 0x01 = 0xA5.
  const uint8_t expected[12] = {
      0xA5 /* E H Z C, F clear, I clear */, 0xA1, 0xB2, 0x48, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x61, 0x00};
  EXPECT_EQ(0, std::memcmp(frame, expected, 12));
  EXPECT_EQ(main_cpu.S, 0x5000);
  EXPECT_EQ(main_cpu.A, 0xA1);
  EXPECT_EQ(main_cpu.X, 0x1234);
  EXPECT_EQ(main_cpu.U, 0x9ABC);
  EXPECT_EQ(main_cpu.N, 0);
  EXPECT_EQ(main_cpu.Z, 1);
  EXPECT_EQ(main_cpu.V, 0);
  EXPECT_EQ(main_cpu.C, 1);
  EXPECT_EQ(main_cpu.H, 1);
  EXPECT_EQ(main_cpu.I, 0);
  // Entry costs 19 cycles and the handler 15, so the count ends at 534.
  EXPECT_EQ(main_cpu.cycles, 500u + 19u + 15u);
}

TEST_F(Runtime, InterruptMaskChanges) {
  // CLI-like: I cleared first, then sync takes the pending IRQ before the next instruction.
  main_cpu.I = 1;
  g_board.irq_pending = true;
  unmask_irq();
  EXPECT_EQ(g_board.irqs_taken, 1);
  EXPECT_EQ(main_cpu.I, 0);

  // SEI-like: sync first delivers the IRQ that was already due, then I is set.
  g_board.irq_pending = true;
  mask_irq();
  EXPECT_EQ(g_board.irqs_taken, 2);
  EXPECT_EQ(main_cpu.I, 1);
  g_board.irq_pending = true;
  unmask_irq();
  EXPECT_EQ(g_board.irqs_taken, 3);
}

// The unwind rule. top: JSR middle (8); middle: JSR discard (8), then code that must not run;
// discard: LEAS 2,S (5); RTS (5) returning to top.
void discard() {
  // Drops the return address into middle, so the RTS below pops the one into top. The flag tells
  // middle that its own frame is already gone.
  main_cpu.S = static_cast<uint16_t>(main_cpu.S + 2);
  main_cpu.cycles += 5;
  main_cpu.cycles += 5;
  main_cpu.S = static_cast<uint16_t>(main_cpu.S + 2);
  main_cpu.unwind = 1;
}
void middle() {
  main_cpu.cycles += 8;
  main_cpu.S = static_cast<uint16_t>(main_cpu.S - 2);
  discard();
  // Must clear the flag and leave without touching S, because discard has already popped middle's
  // return address. Another pop would leave S 2 too high, and a flag left set would make top's
  // caller see an unwind.
  if (main_cpu.unwind) {
    main_cpu.unwind = 0;
    return;
  }
  main_cpu.X = 0xDEAD;
  main_cpu.cycles += 5;
  main_cpu.S = static_cast<uint16_t>(main_cpu.S + 2);
}
void top() {
  main_cpu.cycles += 8;
  main_cpu.S = static_cast<uint16_t>(main_cpu.S - 2);
  middle();
  main_cpu.B = 0x77;  // execution continues after JSR middle
  main_cpu.cycles += 2;
}

TEST_F(Runtime, UnwindReturnsToTheCallersCaller) {
  const uint16_t s = main_cpu.S;
  top();
  EXPECT_EQ(main_cpu.unwind, 0);
  EXPECT_NE(main_cpu.X, 0xDEAD);
  EXPECT_EQ(main_cpu.B, 0x77);
  EXPECT_EQ(main_cpu.S, s);
  EXPECT_EQ(main_cpu.cycles, 8u + 8u + 5u + 5u + 2u);
}

// LDX #0 (3); LDB #10 (2); loop: check; LDA ,X+ (6); DECB (2); BNE loop (3); RTS (5).
void counted_loop() {
  if (main_cpu.cycles >= main_cpu.deadline) deadline_hook(0x9000);
  main_cpu.X = 0;
  main_cpu.cycles += 3;
  main_cpu.B = 10;
  main_cpu.cycles += 2;
  for (;;) {
    // 0x9005 is the loop head: LDX #0 takes 3 bytes and LDB #10 takes 2 from 0x9000.
    if (main_cpu.cycles >= main_cpu.deadline) deadline_hook(0x9005);
    main_cpu.A = main_cpu.memory[main_cpu.X++];
    main_cpu.cycles += 6;
    main_cpu.B = static_cast<uint8_t>(main_cpu.B - 1);
    main_cpu.cycles += 2;
    // BNE costs 3 cycles whether taken or not, so this is added before the exit test.
    main_cpu.cycles += 3;
    if (main_cpu.B == 0) break;
  }
  main_cpu.cycles += 5;
}

TEST_F(Runtime, ChecksHandControlAtDeadlines) {
  main_cpu.deadline = 30;
  main_board.sync = [] {
    ++g_board.syncs;
    // Moves the deadline on, as otherwise every later loop head would fire again. The check at 38
    // sets it to 68, the one at 71 to 101, and the one at 104 is the last loop head.
    main_cpu.deadline = main_cpu.cycles + 30;
  };
  counted_loop();
  EXPECT_EQ(main_cpu.cycles, 3u + 2u + 10u * 11u + 5u);
  // Loop heads at 5, 16, 27, 38, ...: checks fire at 38 (deadline 30), then 71, 104.
  EXPECT_EQ(g_board.syncs, 3);
}

TEST_F(Runtime, FrameHookSyncsThenCountsAPass) {
  frame_hook(0x602F);
  frame_hook(0x602F);
  EXPECT_EQ(g_board.syncs, 2);
  EXPECT_EQ(g_board.passes, 2);
}

TEST_F(Runtime, DecimalAdjust) {
  // DAA adds 6 for a low digit above 9 or H set, and 0x60 for a high digit above 9, C set, or a
  // high digit of 9 with a low digit above 9. So 0x9A + 0x66 wraps to 0x00 with carry and Z set,
  // and 0x93 with H and C becomes 0xF9. The v column is preset and must survive.
  const struct {
    uint8_t a, h, c, v;
    uint8_t result, c_out, n, z;
  } cases[] = {
      {0x09, 0, 0, 0, 0x09, 0, 0, 0}, {0x0A, 0, 0, 1, 0x10, 0, 0, 0}, {0x9A, 0, 0, 0, 0x00, 1, 0, 1},
      {0x12, 1, 0, 1, 0x18, 0, 0, 0}, {0x45, 0, 1, 0, 0xA5, 1, 1, 0}, {0xA0, 0, 0, 0, 0x00, 1, 0, 1},
      {0x99, 0, 0, 0, 0x99, 0, 1, 0}, {0x93, 1, 1, 0, 0xF9, 1, 1, 0},
  };
  for (const auto& c : cases) {
    main_cpu.A = c.a;
    main_cpu.H = c.h;
    main_cpu.C = c.c;
    main_cpu.V = c.v;
    daa();
    EXPECT_EQ(main_cpu.A, c.result) << std::hex << int(c.a);
    EXPECT_EQ(main_cpu.C, c.c_out) << std::hex << int(c.a);
    EXPECT_EQ(main_cpu.N, c.n) << std::hex << int(c.a);
    EXPECT_EQ(main_cpu.Z, c.z) << std::hex << int(c.a);
    EXPECT_EQ(main_cpu.V, c.v) << "V unchanged";
  }
}

TEST(CpuState, DAsOneAccessAndPackedFlags) {
  cpu_state& c = main_cpu;
  set_d(c, 0x1234);
  EXPECT_EQ(c.A, 0x12);
  EXPECT_EQ(c.B, 0x34);
  c.A = 0xFE;
  EXPECT_EQ(get_d(c), 0xFE34);
  unpack_cc(c, 0xFF);
  EXPECT_EQ(pack_cc(c), 0xBF);  // E set, F clear
  // Only F is set in 0x40, and it is dropped, so packing gives E alone.
  unpack_cc(c, 0x40);
  EXPECT_EQ(pack_cc(c), 0x80);
}

}  // namespace

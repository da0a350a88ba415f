// The sequel board on its interpreted cores, with small synthetic ROM sets: the main CPU's map
// (alternate set, banks, dropped ROM writes), the I/O window, the IRQ timer and watchdog, the
// latches to the sound board, the wide-screen rebuild, scripts, the pacing of run and start
// failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "machine/drevanth/drv_machine.h"
#include "machine/drevanth/drv_test_set.h"
#include "machine/interpreted/interp_run.h"
#include "platform/headless/headless.h"
#include "shell/options.h"
#include "shell/settings.h"
#include "support/headless_machine.h"

namespace {

namespace fs = std::filesystem;
// The board of the running sequel machine.
interp::board& running_board() { return drv_running().board; }

// Kicks the watchdog until RAM 0x4900 is set; IRQs stay masked (I set by reset).
const char* const idle_program = R"(
        ORG   $A000
RESET   LDS   #$4FFF
        INC   $4930             ; starts of the program
LOOP    TST   $4900
        BNE   LOOP
        STA   $4640
        BRA   LOOP
        ORG   $FFFE
        FDB   RESET
)";

// Draws one short stroke per loop: a vector list at 0x0000 (STAT, VCTR, HALT), a go, a delay.
const char* const picture_program = R"(
        ORG   $A000
RESET   LDS   #$4FFF
        LDD   #$67FF            ; STAT white, full intensity
        STD   $0000
        LDD   #$0000            ; VCTR dy 0
        STD   $0002
        LDD   #$E010            ; z 7, dx 16
        STD   $0004
        LDD   #$2000            ; HALT
        STD   $0006
LOOP    STA   $4640
        STA   $4600             ; go: hands the last picture over
        LDX   #300
DELAY   LEAX  -1,X
        BNE   DELAY
        BRA   LOOP
        ORG   $FFFE
        FDB   RESET
)";

class DrvMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fresh_headless_turbo());
    dir = fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    romdir = dir.string();
    config.romdir = romdir.c_str();
    config.turbo = 1;
    set = marked_set();
  }
  void TearDown() override { ring_free(headless().ring); }

  // Assembles the main program into the primary set (and the alternate set when asked), writes
  // drv.zip and its table and starts the machine.
  int start_with(const std::string& program, bool in_both_sets = false) {
    EXPECT_EQ(assemble_into(set.main, program), "");
    if (in_both_sets) {
      EXPECT_EQ(assemble_into(set.alternate, program), "");
    }
    write_drv_zip(dir, set);
    table = drv_table_text(set);
    api = drv_machine(table.c_str());
    return api->start(config);
  }
  machine_stats stats() {
    machine_stats s;
    api->stats(s);
    return s;
  }
  void run_passes(uint32_t n) {
    for (int guard = 0; guard < 10000 && stats().passes < n; ++guard) api->run(0);
  }
  // The two CPUs' bus paths, as an instruction's access takes them.
  static uint8_t main_read(uint16_t a) { return cpu6809_bus_read(running_board().main_cpu, a); }
  static void main_write(uint16_t a, uint8_t v) { cpu6809_bus_write(running_board().main_cpu, a, v); }
  static uint8_t sound_read(uint16_t a) { return cpu6809_bus_read(running_board().sound_cpu, a); }
  static void sound_write(uint16_t a, uint8_t v) { cpu6809_bus_write(running_board().sound_cpu, a, v); }
  void write_script(const std::string& text) {
    script_path = (dir / "script.txt").string();
    FILE* f = std::fopen(script_path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
    config.script = script_path.c_str();
  }

  fs::path dir;
  std::string romdir, table, script_path;
  machine_config config;
  drv_test_set set;
  const machine_api* api = nullptr;
};

TEST_F(DrvMachine, NameAndStatsWithoutRun) {
  ASSERT_EQ(start_with(idle_program), 0) << api->error();
  EXPECT_STREQ(api->name(), "DRV ROMs on 6809 cores");
  const machine_stats a = stats(), b = stats();
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  EXPECT_EQ(a.cycles, 0u);
  EXPECT_EQ(running_board().main_cpu.pc, 0xA000);  // reset vector of the primary set
}

// Every region of both CPUs' lists is the running machine's own and carries it as its context.
TEST_F(DrvMachine, BusRegionsCarryTheRunningMachine) {
  ASSERT_EQ(start_with(idle_program), 0) << api->error();
  interp::machine& m = drv_running();
  for (const cpu6809* cpu : {&m.board.main_cpu, &m.board.sound_cpu}) {
    for (const bus_region* list : {cpu->read_regions, cpu->write_regions}) {
      EXPECT_TRUE(list == m.main_reads || list == m.main_writes || list == m.sound_reads || list == m.sound_writes);
      for (const bus_region* r = list; r->first_address != bus_list_end; ++r) EXPECT_EQ(r->context, &m);
    }
  }
}

TEST_F(DrvMachine, RomSelectAndBanksThenResetsShowThePrimarySetAndBank3) {
  ASSERT_EQ(start_with(idle_program, true), 0) << api->error();  // runs from either set
  const uint8_t primary_low = 0x5A, primary_high = 0x5A, alt_low = 0xA1, alt_high = 0xA2;
  EXPECT_EQ(main_read(0x6000), primary_low);
  EXPECT_EQ(main_read(0xF000), primary_high);
  EXPECT_EQ(main_read(0x8000), 0xB3);
  main_write(0x4685, 0x80);  // another latch byte: no select
  EXPECT_EQ(main_read(0x6000), primary_low);
  main_write(0x4684, 0x80);
  EXPECT_EQ(main_read(0x6000), alt_low);
  EXPECT_EQ(main_read(0x7FFF), alt_low);
  EXPECT_EQ(main_read(0xB000), alt_high);
  EXPECT_EQ(main_read(0xFFF0), alt_high);
  EXPECT_EQ(main_read(0x3000), 0x3C);  // the vector ROM never switches

  // Every access to the window goes through the selection rule: writes to 0x9FFC-0x9FFF select.
  const struct {
    uint16_t addr;
    bool write;
    uint8_t bank;         // shown afterwards
    uint32_t selections;  // counted so far
  } accesses[] = {
      {0x9FFD, true, 1, 1}, {0x9FFC, false, 1, 1}, {0x9FFE, true, 2, 2}, {0x9000, true, 2, 2},
      {0x9FFC, true, 0, 3}, {0x9FFC, true, 0, 4},  {0x9FFF, true, 3, 5}, {0x9FFD, true, 1, 6},
  };
  for (const auto& a : accesses) {
    if (a.write) main_write(a.addr, 0x00);
    else (void)main_read(a.addr);
    EXPECT_EQ(main_read(0x8000), 0xB0 + a.bank) << std::hex << a.addr;
    EXPECT_EQ(main_read(0x9FFB), 0xB0 + a.bank) << std::hex << a.addr;
    EXPECT_EQ(stats().swi, a.selections) << std::hex << a.addr;
  }

  // A script reset and a watchdog reset both return to the primary set and bank 3.
  for (const bool watchdog : {false, true}) {
    main_write(0x4684, 0x80);
    main_write(0x9FFE, 0x00);
    ASSERT_EQ(main_read(0x6000), alt_low);
    const machine_stats before = stats();
    if (watchdog) running_board().main_mem[0x4900] = 1;  // stop kicking
    else running_board().reset_request = true;
    for (int guard = 0; guard < 100 && stats().resets == before.resets; ++guard) api->run(0);
    running_board().main_mem[0x4900] = 0;
    EXPECT_EQ(stats().resets, before.resets + 1);
    EXPECT_EQ(stats().watchdog_bites, before.watchdog_bites + (watchdog ? 1u : 0u));
    EXPECT_EQ(main_read(0x6000), primary_low) << (watchdog ? "watchdog" : "script");
    EXPECT_EQ(main_read(0x8000), 0xB3) << (watchdog ? "watchdog" : "script");
    EXPECT_EQ(stats().swi, before.swi);  // selections are run statistics: kept
  }
  // The script reset replaced the very first step, so the program started twice.
  EXPECT_EQ(running_board().main_mem[0x4930], 2);
}

// The select bit is bit 7 of every address of the latch block whose low three bits are 4; the
// program ROM the CPU reads follows it at once, whichever mirror set it.
TEST_F(DrvMachine, EveryMirrorOfTheSelectByteSwitchesTheProgramRom) {
  ASSERT_EQ(start_with(idle_program, true), 0) << api->error();
  const struct {
    uint16_t addr;
    bool selects;
  } writes[] = {{0x4684, true},  {0x468C, true},  {0x469C, true},  {0x4683, false},
                {0x4685, false}, {0x4664, false}, {0x46A4, false}, {0x4484, false}};
  for (const auto& w : writes) {
    main_write(w.addr, 0x80);
    EXPECT_EQ(main_read(0x6000), w.selects ? 0xA1 : 0x5A) << std::hex << w.addr;
    EXPECT_EQ(main_read(0xFFF0), w.selects ? 0xA2 : 0x5A) << std::hex << w.addr;
    main_write(w.addr, 0x00);
    EXPECT_EQ(main_read(0x6000), 0x5A) << std::hex << w.addr;
    EXPECT_EQ(main_read(0xF000), 0x5A) << std::hex << w.addr;
  }
}

// A state saved with the alternate set selected brings it back: after a load the CPU reads the
// program ROM the restored select bit shows, not the one it showed before the load.
TEST_F(DrvMachine, ALoadedStateReadsTheProgramRomItsSelectBitShows) {
  ASSERT_EQ(start_with(idle_program, true), 0) << api->error();
  main_write(0x4684, 0x80);
  ASSERT_EQ(main_read(0x6000), 0xA1);
  std::vector<uint8_t> alternate, primary;
  ASSERT_EQ(api->save_state(alternate), 0);
  main_write(0x4684, 0x00);
  ASSERT_EQ(main_read(0x6000), 0x5A);
  ASSERT_EQ(api->save_state(primary), 0);
  char error[256] = "";
  ASSERT_EQ(api->load_state(alternate.data(), alternate.size(), error, sizeof error), 0) << error;
  EXPECT_EQ(main_read(0x6000), 0xA1);
  EXPECT_EQ(main_read(0xFFF0), 0xA2);
  ASSERT_EQ(api->load_state(primary.data(), primary.size(), error, sizeof error), 0) << error;
  EXPECT_EQ(main_read(0x6000), 0x5A);
  EXPECT_EQ(main_read(0xF000), 0x5A);
}

// A sound program that idles in a loop polling RAM its timer interrupt changes, through a
// subroutine (the return address written again each time), and works when it finds a change;
// the interrupt re-arms the RIOT timer with periods that vary. The main program writes the
// latch to the sound board at times of its own, so catch-ups end all over the loop.
const char* const idling_sound = R"(
        ORG   $C000
SRESET  LDS   #$27F0
        LDA   #$20
        TFR   A,DP
        LDA   #$40
        STA   $109D             ; timer, 8 cycles a count, interrupt enabled
        ANDCC #$EF
IDLE    LDA   <$10
        CMPA  <$11
        BEQ   NOWORK
        STA   <$11
        LDX   #20               ; some work: a delay loop, whose registers change
WORK    LEAX  -1,X
        BNE   WORK
        INC   <$12
NOWORK  JSR   POLL
        BRA   IDLE
POLL    LDB   <$13
        RTS
SIRQ    INC   <$10
        LDA   <$10
        ANDA  #$3F
        ADDA  #$20
        STA   $109D             ; re-armed: the flag falls
        RTI
        ORG   $FFF8
        FDB   SIRQ
        ORG   $FFFE
        FDB   SRESET
)";

const char* const latch_writer = R"(
        ORG   $A000
RESET   LDS   #$4FFF
LOOP    LDX   #137
DELAY   LEAX  -1,X
        BNE   DELAY
        INCA
        STA   $4400
        STA   $4640
        BRA   LOOP
        ORG   $FFFE
        FDB   RESET
)";

struct sound_end {
  uint64_t sound_cycles, main_cycles, next_speech, timer_target, sound_time;
  uint16_t d, x, y, u, s, pc;
  uint8_t dp, cc;
  int timer_state;
  uint8_t flags;
  std::vector<uint8_t> sound_ram, main_ram;
  bool operator==(const sound_end&) const = default;
};

TEST_F(DrvMachine, SoundIdleLoopsRunWholeEndWhereSteppingEveryInstructionEnds) {
  ASSERT_EQ(assemble_into(set.sound, idling_sound), "");
  sound_end ends[2];
  uint64_t idle_cycles[2] = {};
  for (const bool skip : {false, true}) {
    interp::sound_idle_skip = skip;
    ASSERT_EQ(start_with(latch_writer), 0) << api->error();
    run_passes(30);
    const interp::board& b = running_board();
    const cpu6809& c = b.sound_cpu;
    ends[skip] = {b.sound_cycles,
                  b.main_cycles,
                  b.seq.next_speech,
                  b.dev.riot.timer_target,
                  b.dev.sound_time,
                  c.d,
                  c.x,
                  c.y,
                  c.u,
                  c.s,
                  c.pc,
                  c.dp,
                  c.cc,
                  b.dev.riot.timer_state,
                  b.dev.riot.flags,
                  std::vector<uint8_t>(b.sound_mem + 0x2000, b.sound_mem + 0x2800),
                  std::vector<uint8_t>(b.main_mem + 0x4800, b.main_mem + 0x6000)};
    idle_cycles[skip] = b.sound_idle_cycles;
    api->stop();
  }
  interp::sound_idle_skip = true;
  EXPECT_EQ(idle_cycles[0], 0u);
  EXPECT_GT(idle_cycles[1], ends[1].sound_cycles / 4) << "the idle loop was not run whole";
  EXPECT_GT(ends[1].sound_ram[0x10], 10) << "interrupts";
  EXPECT_LE(ends[1].sound_ram[0x10] - ends[1].sound_ram[0x12], 1) << "work done after each but perhaps the last";
  EXPECT_TRUE(ends[0] == ends[1]);
  EXPECT_EQ(ends[0].sound_cycles, ends[1].sound_cycles);
  EXPECT_EQ(ends[0].pc, ends[1].pc);
  EXPECT_EQ(ends[0].sound_ram, ends[1].sound_ram);
}

TEST_F(DrvMachine, TheMainCpuSeesTheSameMap) {
  // Runs from the primary and the alternate set alike (the same code in both).
  ASSERT_EQ(start_with(R"(
        ORG   $A000
RESET   LDS   #$4FFF
        LDA   $7000
        STA   $4910
        LDA   #$80
        STA   $4684
        LDA   $7000
        STA   $4911
        LDA   $F000
        STA   $4912
        LDA   $8000
        STA   $4913
        STA   $9FFD
        LDA   $8000
        STA   $4914
        LDA   #$EE              ; writes to ROM are dropped
        STA   $3000
        STA   $7000
        STA   $9000
        STA   $F000
LOOP    STA   $4640
        BRA   LOOP
        ORG   $FFFE
        FDB   RESET
)",
                       true),
            0)
      << api->error();
  api->run(0);
  const uint8_t expected[] = {0x5A, 0xA1, 0xA2, 0xB3, 0xB1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(running_board().main_mem[0x4910 + i], expected[i]) << i;
  main_write(0x4684, 0x00);
  EXPECT_EQ(main_read(0x3000), 0x3C);
  EXPECT_EQ(main_read(0x7000), 0x5A);
  EXPECT_EQ(main_read(0xF000), 0x5A);
  main_write(0x4684, 0x80);
  EXPECT_EQ(main_read(0x7000), 0xA1);
  EXPECT_EQ(main_read(0xF000), 0xA2);
  EXPECT_EQ(main_read(0x9000), 0xB1);
}

TEST_F(DrvMachine, RomWritesAreDroppedRamWritesKept) {
  ASSERT_EQ(start_with(idle_program), 0) << api->error();
  const struct {
    uint16_t addr;
    bool ram;
  } cells[] = {{0x0000, true},  {0x2FFF, true},  {0x3000, false}, {0x3FFF, false}, {0x4800, true},
               {0x5FFF, true},  {0x6000, false}, {0x7FFF, false}, {0x8000, false}, {0x9000, false},
               {0x9FFB, false}, {0xA100, false}, {0xFFFF, false}};
  for (const uint8_t select : {0x00, 0x80}) {
    main_write(0x4684, select);
    for (const auto& c : cells) {
      const uint8_t before = main_read(c.addr);
      main_write(c.addr, static_cast<uint8_t>(before ^ 0xFF));
      EXPECT_EQ(main_read(c.addr), c.ram ? before ^ 0xFF : before) << std::hex << c.addr << " select " << +select;
    }
  }
  EXPECT_EQ(main_read(0x8000), 0xB3);  // none of those writes selects a bank
}

TEST_F(DrvMachine, BusyBitIsSetWhileTheMathboxRunsWhateverIn1Holds) {
  ASSERT_EQ(start_with(idle_program), 0) << api->error();
  for (const uint8_t in1 : {0x00, 0x34, 0x3F, 0xFF}) {
    api->run(0);
    running_board().dev.in1 = in1;
    main_write(0x4700, 0x00);  // start: a blank microprogram runs to its step limit
    ASSERT_TRUE(mathbox_busy(running_board().dev.mathbox, running_board().main_cycles * 8));
    for (const uint16_t port : {0x4320, 0x4321, 0x433F}) {
      const uint8_t v = main_read(port);
      EXPECT_EQ(v & 0x80, 0x80) << std::hex << +in1 << " " << port;
      EXPECT_EQ(v & 0x40, 0x40) << "vector generator halted";
      EXPECT_EQ(v & 0x3F, in1 & 0x3F);
    }
    while (mathbox_busy(running_board().dev.mathbox, running_board().main_cycles * 8)) api->run(0);
    running_board().dev.in1 = in1;
    EXPECT_EQ(main_read(0x4320), 0x40 | (in1 & 0x3F)) << std::hex << +in1;
  }
}

TEST_F(DrvMachine, LostIrqsAndTheirAcknowledge) {
  const struct {
    const char* name;
    const char* loop;  // the main loop after LDS; the IRQ routine at IRQ counts in 0x4920
    bool lost;
  } cases[] = {
      {"masked, never acknowledged", "LOOP STA $4640\n BRA LOOP", true},
      {"masked, acknowledged through 0x4660", "LOOP STA $4640\n STA $4660\n BRA LOOP", false},
      {"taken, not acknowledged", " ANDCC #$EF\nLOOP STA $4640\n BRA LOOP", false},
      {"acknowledged through a mirror", "LOOP STA $4640\n STA $467F\n BRA LOOP", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set = marked_set();
    const std::string program = std::string("        ORG $A000\nRESET LDS #$4FFF\n") + c.loop +
                                "\nIRQ INC $4920\n RTI\n        ORG $FFF8\n FDB IRQ\n        ORG $FFFE\n FDB RESET\n";
    ASSERT_EQ(start_with(program), 0) << api->error();
    for (int i = 0; i < 20; ++i) api->run(0);
    const machine_stats s = stats();
    EXPECT_GE(s.irqs, s.cycles / 6144 - 1);
    EXPECT_LE(s.irqs, s.cycles / 6144);
    EXPECT_EQ(s.irqs_lost, c.lost ? s.irqs - 1 : 0u);
  }
}

TEST_F(DrvMachine, TakenIrqsRunTheRoutineOncePerPeriod) {
  ASSERT_EQ(start_with(R"(
        ORG   $A000
RESET   LDS   #$4FFF
        ANDCC #$EF
LOOP    STA   $4640
        BRA   LOOP
IRQ     INC   $4920
        RTI
        ORG   $FFF8
        FDB   IRQ
        ORG   $FFFE
        FDB   RESET
)"),
            0)
      << api->error();
  for (int i = 0; i < 30; ++i) api->run(0);
  const machine_stats s = stats();
  EXPECT_EQ(s.irqs_lost, 0u);
  EXPECT_GE(running_board().main_mem[0x4920] + 1u, s.irqs);
  EXPECT_LE(running_board().main_mem[0x4920], s.irqs);
}

TEST_F(DrvMachine, WatchdogBitesAfterTheLimitAndAgainOnlyAfterAnotherLimit) {
  ASSERT_EQ(start_with(idle_program), 0) << api->error();
  running_board().main_mem[0x4900] = 1;  // the program stops kicking at once
  const uint64_t longest_step = 20;
  uint64_t bites_at[2] = {};
  for (int bite = 0; bite < 2; ++bite) {
    uint64_t step_start = running_board().main_cycles;
    while (stats().watchdog_bites == static_cast<uint32_t>(bite)) {
      step_start = running_board().main_cycles;
      interp::run_to(drv_running(), running_board().main_cycles + 1);  // one main step
      ASSERT_LT(running_board().main_cycles, 0x70000u);
    }
    bites_at[bite] = step_start;
    EXPECT_EQ(running_board().seq.watchdog_last, step_start);
  }
  EXPECT_GT(bites_at[0], 0x30000u);
  EXPECT_LE(bites_at[0], 0x30000u + longest_step);
  EXPECT_GT(bites_at[1] - bites_at[0], 0x30000u);
  EXPECT_LE(bites_at[1] - bites_at[0], 0x30000u + longest_step);
  const machine_stats s = stats();
  EXPECT_EQ(s.resets, 2u);
  interp::run_to(drv_running(), running_board().main_cycles + 100);
  EXPECT_EQ(running_board().main_mem[0x4930], 3);  // power-on and two bites started the program

  // A program that kicks is never bitten.
  running_board().main_mem[0x4900] = 0;
  for (int i = 0; i < 100; ++i) api->run(0);
  EXPECT_EQ(stats().watchdog_bites, 2u);
}

TEST_F(DrvMachine, LatchesBetweenTheBoardsAndTheSoundMap) {
  ASSERT_EQ(start_with(idle_program), 0) << api->error();
  // Main -> sound: every mirror of the read address returns the byte and clears its flag.
  uint8_t value = 0x40;
  for (const uint16_t addr : {0x0800, 0x8800, 0x0FFF, 0x8FFF}) {
    main_write(0x4400, ++value);
    EXPECT_EQ(main_read(0x4401) & 0x80, 0x80) << std::hex << addr;
    EXPECT_EQ(sound_read(addr), value) << std::hex << addr;
    EXPECT_EQ(main_read(0x4401) & 0x80, 0) << std::hex << addr;
    EXPECT_EQ(sound_read(addr), value) << "the byte stays";
  }
  // Sound -> main: writes below 0x0800 (and their mirror) set the byte and its flag.
  for (const uint16_t addr : {0x0000, 0x07FF, 0x8000, 0x87FF}) {
    sound_write(addr, ++value);
    EXPECT_EQ(main_read(0x4401), 0x40) << std::hex << addr;
    EXPECT_EQ(main_read(0x4400), value) << std::hex << addr;
    EXPECT_EQ(main_read(0x4401), 0x00) << std::hex << addr;
  }
  // RAM with its mirror, ROM halves read unmasked, ROM writes dropped.
  sound_write(0x9000, 0x77);
  EXPECT_EQ(sound_read(0x1000), 0x77);
  sound_write(0x27FF, 0x78);
  EXPECT_EQ(sound_read(0xA7FF), 0x78);
  EXPECT_EQ(sound_read(0x4000), 0x11);
  EXPECT_EQ(sound_read(0xC010), 0x22);
  EXPECT_NE(sound_read(0x4010), sound_read(0xC010));
  sound_write(0x4000, 0x00);
  sound_write(0xC010, 0x00);
  EXPECT_EQ(sound_read(0x4000), 0x11);
  EXPECT_EQ(sound_read(0xC010), 0x22);
  // A sound reset clears both flags and restarts the sound CPU at its reset vector.
  main_write(0x4400, 1);
  sound_write(0x0000, 2);
  running_board().sound_cpu.pc = 0xC004;
  main_write(0x46E0, 0);
  EXPECT_EQ(main_read(0x4401), 0x00);
  EXPECT_EQ(running_board().sound_cpu.pc, 0xC000);
  EXPECT_EQ(stats().sound_resets, 1u);
}

// One CPU writes a counter into its latch every 10 cycles (stores starting at cycle 8 + 10j write
// j + 1), the other reads the latch every 18 cycles (reads starting at cycle 7 + 18k) into a table.
// Between two main instructions the sound CPU runs every instruction that starts before the main
// CPU's count, so read k sees the writes that started before it: 0 for k = 0, else
// (18k - 1) / 10 + 1, in either direction.
TEST_F(DrvMachine, TheLatchesMeetEachOtherInstructionByInstruction) {
  const char* const writer = R"(
        ORG   $%04X
RESET   LDS   #$%04X
        CLRA
LOOP    INCA
        STA   $%04X
        BRA   LOOP
        ORG   $FFFE
        FDB   RESET
)";
  const char* const reader = R"(
        ORG   $%04X
RESET   LDS   #$%04X
        LDX   #$%04X
LOOP    LDA   $%04X
        STA   ,X+
        CMPX  #$%04X
        BNE   LOOP
DONE    STA   $%04X
        BRA   DONE
        ORG   $FFFE
        FDB   RESET
)";
  struct direction {
    const char* name;
    bool main_writes;
  };
  for (const direction d : {direction{"sound to main", false}, direction{"main to sound", true}}) {
    SCOPED_TRACE(d.name);
    set = marked_set();
    char main_source[400], sound_source[400];
    if (d.main_writes) {
      std::snprintf(main_source, sizeof main_source, writer, 0xA000, 0x4FFF, 0x4400);
      // The sound CPU has no watchdog: its DONE store goes to RAM.
      std::snprintf(sound_source, sizeof sound_source, reader, 0xC100, 0x27F0, 0x2000, 0x0800, 0x2040, 0x2100);
    } else {
      std::snprintf(main_source, sizeof main_source, reader, 0xA000, 0x4FFF, 0x4A00, 0x4400, 0x4A40, 0x4640);
      std::snprintf(sound_source, sizeof sound_source, writer, 0xC100, 0x27F0, 0x0200);  // beyond the direct page
    }
    ASSERT_EQ(assemble_into(set.sound, sound_source), "");
    ASSERT_EQ(start_with(main_source), 0) << api->error();
    for (int i = 0; i < 3; ++i) api->run(0);
    const uint8_t* table = d.main_writes ? running_board().sound_mem + 0x2000 : running_board().main_mem + 0x4A00;
    for (unsigned k = 0; k < 0x40; ++k) {
      const unsigned expect = k == 0 ? 0 : (18 * k - 1) / 10 + 1;
      ASSERT_EQ(table[k], expect) << "read " << k;
    }
    api->stop();
  }
}

TEST_F(DrvMachine, WidescreenOffDuringARunRestoresTheUnpatchedRomAtTheNextRunWithCycles) {
  g_options.turbo = false;
  config.turbo = 0;
  ASSERT_TRUE(g_settings.widescreen);
  ASSERT_EQ(start_with(idle_program), 0) << api->error();
  const auto rom_bytes = [] {
    main_write(0x4684, 0x80);
    const std::vector<uint8_t> alt{main_read(0x7F00), main_read(0x7F0F), main_read(0x7B5A)};
    main_write(0x4684, 0x00);
    return std::vector<uint8_t>{main_read(0x33B0), main_read(0x33B1), main_read(0x349F), alt[0], alt[1], alt[2]};
  };
  const std::vector<uint8_t> patched{0x1F, 0xC4, 0x58, 0x34, 0x39, 0xBD};
  const std::vector<uint8_t> unpatched{0x3C, 0x3C, 0x3C, 0xA1, 0xA1, 0xA1};
  EXPECT_EQ(rom_bytes(), patched);
  api->run(1000.0);  // anchors the pacing
  running_board().main_mem[0x0100] = 0x99;
  running_board().main_mem[0x4A00] = 0x98;
  g_settings.widescreen = false;
  api->run(1000.0);  // no cycles to run: nothing rebuilt
  EXPECT_EQ(rom_bytes(), patched);
  api->run(1002.0);
  EXPECT_EQ(rom_bytes(), unpatched);
  EXPECT_EQ(running_board().main_mem[0x0100], 0x99);
  EXPECT_EQ(running_board().main_mem[0x4A00], 0x98);
  g_settings.widescreen = true;
  api->run(1004.0);
  EXPECT_EQ(rom_bytes(), patched);
  EXPECT_EQ(running_board().main_mem[0x0100], 0x99);
}

TEST_F(DrvMachine, ScriptPokesReachOnlyProgramRamAndPassesArePictures) {
  if (demo_avgprom().size() != 256) GTEST_SKIP() << "demo state PROM not built";
  set.avgprom = demo_avgprom();
  const struct {
    uint16_t addr;
    int value;
    bool stored;
  } pokes[] = {{0x4800, 0x11, true},  {0x5FFF, 0x1FF, true}, {0x47FF, 0x33, false},
               {0x3000, 0x22, false}, {0x2FFF, 0x44, false}, {0x6000, 0x55, false}};
  std::string script;
  for (const auto& p : pokes) script += "2 poke " + std::to_string(p.addr) + " " + std::to_string(p.value) + "\n";
  write_script(script + "40 end\n");
  ASSERT_EQ(start_with(picture_program), 0) << api->error();
  std::vector<uint8_t> before;
  for (const auto& p : pokes) before.push_back(main_read(p.addr));
  run_passes(3);
  for (size_t i = 0; i < std::size(pokes); ++i)
    EXPECT_EQ(main_read(pokes[i].addr), pokes[i].stored ? pokes[i].value & 0xFF : before[i])
        << std::hex << pokes[i].addr;
  EXPECT_EQ(stats().quit, 0u);
  run_passes(40);
  machine_stats s = stats();
  EXPECT_EQ(s.quit, 1u);
  EXPECT_EQ(s.passes, s.pictures);
  EXPECT_EQ(s.vectors, 1u);
  EXPECT_EQ(headless().ring.picture_count, s.pictures);
}

// The generator reads vector RAM as it runs: a list entry the program overwrites after the beam
// has passed it is drawn as it was, so every picture keeps its eight strokes.
TEST_F(DrvMachine, VectorRamWritesMeetTheGeneratorWhereItIsNow) {
  if (demo_avgprom().size() != 256) GTEST_SKIP() << "demo state PROM not built";
  set.avgprom = demo_avgprom();
  ASSERT_EQ(start_with(R"(
        ORG   $A000
RESET   LDS   #$4FFF
LOOP    STA   $4640
        LDD   #$67FF            ; STAT white, full intensity
        STD   $0000
        LDX   #$0002
        LDY   #8
FILL    LDD   #$0100            ; VCTR dy $100, z 7, dx $100: 512 cycles of drawing each
        STD   ,X++
        LDD   #$E100
        STD   ,X++
        LEAY  -1,Y
        BNE   FILL
        LDD   #$2000            ; HALT
        STD   ,X
        STA   $4600             ; go
        LDX   #40               ; the generator takes the first vector meanwhile
DLY1    LEAX  -1,X
        BNE   DLY1
        LDD   #$2000
        STD   $0002             ; too late to stop this picture
        LDX   #1000             ; the picture finishes
DLY2    LEAX  -1,X
        BNE   DLY2
        BRA   LOOP
        ORG   $FFFE
        FDB   RESET
)"),
            0)
      << api->error();
  for (int i = 0; i < 100; ++i) api->run(0);
  const machine_stats s = stats();
  EXPECT_GT(s.pictures, 40u);
  EXPECT_EQ(s.vectors, 8u);
  EXPECT_EQ(headless().ring.vector_count, 8 * headless().ring.picture_count);
}

TEST_F(DrvMachine, CoinPressedAtPassZeroIsHeldUntilReleased) {
  if (demo_avgprom().size() != 256) GTEST_SKIP() << "demo state PROM not built";
  set.avgprom = demo_avgprom();
  write_script("0 coinl 1\n40 coinl 0\n");
  ASSERT_EQ(start_with(picture_program), 0) << api->error();
  EXPECT_EQ(main_read(0x4300), 0xDD);
  headless().controls.coinr = 1;  // live input is not sampled while a script runs
  headless().controls.firel = 1;
  run_passes(3);
  EXPECT_EQ(main_read(0x431F), 0xDD);
  run_passes(40);
  EXPECT_EQ(main_read(0x4300), 0xDF);
}

TEST_F(DrvMachine, LiveInputWithoutAScript) {
  ASSERT_EQ(start_with(idle_program), 0) << api->error();
  headless().controls.firel = 1;
  headless().controls.thumbr = 1;
  headless().controls.pitch = 0x12;
  headless().controls.sndtest = 1;
  api->run(0);
  EXPECT_EQ(main_read(0x4300), 0x5F);
  EXPECT_EQ(main_read(0x4320) & 0x3F, 0x24);
  main_write(0x46C0, 0);
  EXPECT_EQ(main_read(0x4380), 0x12);
  main_write(0x46C2, 0);
  EXPECT_EQ(main_read(0x4380), 0x00);
  EXPECT_EQ(running_board().dev.sndtest, 0);
}

TEST_F(DrvMachine, TurboRunCallsEndAtTheFirstInstructionBoundaryPastTheSlice) {
  const struct {
    const char* name;
    const char* body;
    uint64_t longest;  // cycles of the program's longest instruction
  } cases[] = {
      {"NOP", " NOP\n NOP\n", 5},
      {"MUL", " MUL\n", 11},
      {"PSHS/PULS", " PSHS A,B,X,Y,U,DP\n PULS A,B,X,Y,U,DP\n", 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set = marked_set();
    ASSERT_EQ(start_with(std::string("        ORG $A000\nRESET LDS #$4FFF\nLOOP") + c.body +
                         " STA $4640\n BRA LOOP\n        ORG $FFFE\n FDB RESET\n"),
              0)
        << api->error();
    uint64_t before = stats().cycles;
    for (int i = 0; i < 40; ++i) {
      api->run(0);
      const uint64_t now = stats().cycles;
      EXPECT_GE(now - before, 6144u);
      EXPECT_LT(now - before, 6144u + c.longest);
      before = now;
    }
    // The sound CPU kept in step, one speech sample per 189 of its cycles.
    EXPECT_GE(running_board().sound_cycles, running_board().main_cycles);
    EXPECT_LT(running_board().sound_cycles, running_board().main_cycles + 10);
    EXPECT_NEAR(static_cast<double>(running_board().dev.audio.speech_count), running_board().sound_cycles / 189.0, 1.0);
    const int loops =
        running_board().sound_mem[0x2000] << 8 | running_board().sound_mem[0x2001];  // the sound program's count
    EXPECT_NEAR(loops, (running_board().sound_cycles - 4) / 20.0, 1.0);
  }
}

TEST_F(DrvMachine, RunCallsArePacedByTheWallClock) {
  g_options.turbo = false;
  config.turbo = 0;
  ASSERT_EQ(start_with(idle_program), 0) << api->error();
  ASSERT_TRUE(headless().stream_open);
  api->run(500.0);  // anchors: nothing to run yet
  EXPECT_EQ(stats().cycles, 0u);
  api->run(510.0);
  const uint64_t after_10ms = stats().cycles;
  EXPECT_GE(after_10ms, 15120u);
  EXPECT_LT(after_10ms, 15120u + 8);
  const unsigned long samples = headless().stream_samples;
  EXPECT_GT(samples, 0u);
  api->run(510.0);  // the same time again: nothing
  EXPECT_EQ(stats().cycles, after_10ms);
  EXPECT_EQ(headless().stream_samples, samples);
  api->run(1510.0);  // a stall of a second: 4 ms, then paced from there
  EXPECT_GE(stats().cycles, after_10ms + 6048);
  EXPECT_LT(stats().cycles, after_10ms + 6048 + 8);
  api->run(1520.0);  // re-anchored at 1510 ms on the count before the 4 ms
  EXPECT_GE(stats().cycles, after_10ms + 15120);
  EXPECT_LT(stats().cycles, after_10ms + 15120 + 8);
  api->stop();
  EXPECT_FALSE(headless().stream_open);
}

TEST_F(DrvMachine, AFailedStartLeavesNothingHalfStarted) {
  g_options.turbo = false;
  config.turbo = 0;
  write_drv_zip(dir, set);
  const std::string good_table = drv_table_text(set);
  std::string bad_crc_table = good_table;  // row 5 asks for a CRC no member has
  const size_t row5 = bad_crc_table.find("drv-test-05.bin");
  bad_crc_table.replace(bad_crc_table.find('\n', row5) - 8, 8, "DEADBEEF");
  const fs::path empty = dir / "empty";
  fs::create_directories(empty);
  const std::string empty_dir = empty.string();
  const struct {
    const char* name;
    std::string table;
    const char* romdir;
    std::string script;  // written to script.txt when not empty; "-" names a missing file
    std::string message;
  } cases[] = {
      {"missing archive", good_table, empty_dir.c_str(), "", "cannot open " + empty_dir + "/drv.zip"},
      {"member missing", bad_crc_table, romdir.c_str(), "",
       "ROM drv-test-05.bin (CRC DEADBEEF) is missing from " + romdir},
      {"missing script", good_table, romdir.c_str(), "-", "cannot open script "},
      {"bad script line", good_table, romdir.c_str(), "1 coinl 1\n2 bogus 3\n", "bad script line: 2 bogus 3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    config.script = nullptr;
    if (c.script == "-") config.script = "/nonexistent/script.txt";
    else if (!c.script.empty()) write_script(c.script);
    config.romdir = c.romdir;
    api = drv_machine(c.table.c_str());
    EXPECT_EQ(api->start(config), 1);
    EXPECT_EQ(std::string(api->error()).rfind(c.message, 0), 0u) << api->error();
    EXPECT_FALSE(headless().stream_open);
  }
  // Nothing stays behind: the next start plays.
  config.script = nullptr;
  config.romdir = romdir.c_str();
  ASSERT_EQ(start_with(idle_program), 0) << api->error();
  api->run(100.0);
  api->run(110.0);
  EXPECT_GT(stats().cycles, 15000u);
  EXPECT_TRUE(headless().stream_open);
  api->stop();
}

}  // namespace

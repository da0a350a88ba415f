// The native machine around a small hand-written program in the form generated code takes:
// timing, IRQ periods, the watchdog, resets, scripts, the latches and the pacing of run.
#include "machine/corvane/recompiled_machine.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "base/log.h"
#include "machine/corvane/recompiled_board.h"
#include "machine/recompiled/main_cpu_ops.h"
#include "machine/recompiled/runtime.h"
#include "machine/recompiled/sound_runtime.h"
#include "platform/headless/headless.h"
#include "shell/options.h"
#include "shell/settings.h"
#include "support/case_alone.h"
#include "support/headless_machine.h"

namespace {

namespace fs = std::filesystem;

// Main program. RAM 0x4900: frame flag set by the IRQ routine; 0x4901: 1 = stop kicking the
// watchdog; 0x4902: 1 = never unmask interrupts; 0x4903: sound command to send each frame;
// 0x4905: 1 = select bank 1 and jump through a table to $6123, which has no routine, 2 = SWI.
void main_irq() {
  main_cpu.memory[0x4900] = 1;
  io_write8(0x4660, 0);   // acknowledge
  main_cpu.cycles += 15;  // RTI
}

void main_reset() {
  if (main_cpu.cycles >= main_cpu.deadline) deadline_hook(0xF261);
  ++main_cpu.memory[0x4904];  // starts of the reset routine
  main_cpu.S = 0x4FFF;
  main_cpu.cycles += 4;
  if (!main_cpu.memory[0x4902]) unmask_irq();
  for (;;) {
    if (main_cpu.cycles >= main_cpu.deadline) deadline_hook(0xF270);
    main_cpu.cycles += 10;
    if (main_cpu.memory[0x4900]) {
      main_cpu.memory[0x4900] = 0;
      frame_hook(0x602F);
      if (!main_cpu.memory[0x4901]) io_write8(0x4640, 0);
      if (main_cpu.memory[0x4903]) io_write8(0x4400, main_cpu.memory[0x4903]);
      io_write8(0x4600, 0);  // vector generator go
      main_cpu.cycles += 12;
      if (main_cpu.memory[0x4905] == 1) {
        io_write8(0x4684, 0x80);
        main_cpu.A = 0x5A;
        main_cpu.X = 0x1234;
        main_cpu.cycles += 7;
        call_address(0x6123);
      } else if (main_cpu.memory[0x4905] == 2) {
        main_cpu.cycles += 19;
        trap_halt(0xF27A);
      }
    }
  }
}

// Sound program: counts its loops at 0x2000 and answers a command at 0x2001. While RAM 0x2003
// is set, every loop jumps through a table to $4123, which has no routine.
uint32_t g_sound_starts = 0;
size_t g_sound_start_depth[2] = {};  // stack in use at the second start and the deepest since

void sound_reset() {
  if (sound_cpu.cycles >= sound_cpu.deadline) sound_deadline_hook(0x7D44);
  const size_t depth = fiber_stack_in_use();
  if (++g_sound_starts == 2) g_sound_start_depth[0] = g_sound_start_depth[1] = depth;
  if (depth > g_sound_start_depth[1]) g_sound_start_depth[1] = depth;
  sound_cpu.S = 0x107F;
  for (;;) {
    if (sound_cpu.cycles >= sound_cpu.deadline) sound_deadline_hook(0x7D4C);
    sound_cpu.cycles += 20;
    ++sound_cpu.memory[0x2000];
    if (sound_cpu.memory[0x2003]) {
      sound_cpu.cycles += 8;
      sound_call_address(0x4123);
    }
    const uint8_t status = sound_mem_read8(0x1080);  // RIOT port A
    if (status & 0x80) {
      sound_cpu.memory[0x2001] = sound_mem_read8(0x0800);
      sound_mem_write8(0x0000, static_cast<uint8_t>(sound_cpu.memory[0x2001] + 1));
    }
  }
}
void sound_irq() { sound_cpu.cycles += 15; }

const routine_entry main_rows[] = {
    {0xEF56, 0, 0, main_irq, "IRQ"}, {0xF261, 0, 0, main_reset, "RESET"}, {0x6100, 1, 0, main_irq, "BANKED"}};
const routine_entry sound_rows[] = {{0x7D44, 0, 0, sound_reset, "RESET"}, {0x7DF3, 0, 0, sound_irq, "IRQ"}};

// Fingerprints as the generated programs form them: a hash over the program bytes of the images.
uint64_t hash_bytes(uint64_t h, const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
  return h;
}
uint64_t main_print(const uint8_t* image, const uint8_t* second_bank) {
  return hash_bytes(hash_bytes(0xCBF29CE484222325ull, image + 0x6000, 0xA000), second_bank, 0x2000);
}
uint64_t sound_print(const uint8_t* image, const uint8_t*) {
  return hash_bytes(0xCBF29CE484222325ull, image + 0x4000, 0x4000);
}

recompiled_program g_program{{"test_main", {main_rows, 3}, 0xF261, true, 0xEF56, 0, main_print},
                             {"test_sound", {sound_rows, 2}, 0x7D44, true, 0x7DF3, 0, sound_print},
                             "256 avgprom 00000000\n"};

fs::path make_roms(const std::string& name) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const fs::path dir = fs::path(base ? base : "/tmp") / "machine" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<uint8_t> main(0x10000, 0x12), bank(0x2000, 0x34), sound(0x10000, 0x56), mathbox(0x1000, 0),
      prom(0x100, 0);
  for (const auto& [file, data] :
       std::vector<std::pair<const char*, std::vector<uint8_t>*>>{{"corvane_main_rev2.bin", &main},
                                                                  {"corvane_bank1.bin", &bank},
                                                                  {"corvane_sound.bin", &sound},
                                                                  {"corvane_mathbox.bin", &mathbox},
                                                                  {"corvane_avgprom.bin", &prom}})
    std::ofstream(dir / file, std::ios::binary).write(reinterpret_cast<const char*>(data->data()), data->size());
  g_program.main.fingerprint = main_print(main.data(), bank.data());
  g_program.sound.fingerprint = sound_print(sound.data(), nullptr);
  return dir;
}

class Machine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fresh_headless_turbo());
    dir = make_roms(::testing::UnitTest::GetInstance()->current_test_info()->name());
    romdir = dir.string();
    config.romdir = romdir.c_str();
    config.turbo = 1;
    api = recompiled_machine(g_program);
    machine_stats s;
    api->stats(s);
    // The live record lives as long as the process: a case after another runs in a process of its own.
    if (s.passes != 0) CORVANE_RUN_CASE_ALONE("corvane_recompiled_tests");
  }
  void TearDown() override { ring_free(headless().ring); }
  machine_stats stats() {
    machine_stats s;
    api->stats(s);
    return s;
  }
  void run_passes(uint32_t n) {
    for (int guard = 0; guard < 100000 && stats().passes < n; ++guard) api->run(0);
  }
  fs::path dir;
  std::string romdir;
  machine_config config;
  const machine_api* api = nullptr;
};

TEST_F(Machine, TurboRunsOneIrqPeriodPerCall) {
  ASSERT_EQ(api->start(config), 0) << api->error();
  uint64_t before = stats().cycles;
  for (int i = 0; i < 50; ++i) {
    api->run(0);
    const uint64_t now = stats().cycles;
    EXPECT_GE(now, before + 6144);
    EXPECT_LT(now, before + 6144 + 64);  // one check's worth of overshoot at most
    before = now;
  }
  const machine_stats s = stats();
  EXPECT_EQ(s.irqs, s.cycles / 6144);
  EXPECT_GE(s.passes, s.irqs - 1);
  EXPECT_EQ(s.irqs_lost, 0u);
  EXPECT_EQ(s.watchdog_bites, 0u);
  EXPECT_EQ(s.resets, 0u);
  EXPECT_GT(sound_cpu.memory[0x2000], 0);  // the sound CPU ran
  EXPECT_LE(sound_cpu.cycles, main_cpu.cycles + 40);
  api->stop();
}

TEST_F(Machine, WatchdogBitesAfterTheLimitAndRestarts) {
  ASSERT_EQ(api->start(config), 0) << api->error();
  run_passes(3);
  main_cpu.memory[0x4901] = 1;  // stop kicking
  const uint64_t last_kick = g_board.seq.watchdog_last;
  while (stats().watchdog_bites == 0) api->run(0);
  const machine_stats s = stats();
  EXPECT_EQ(s.resets, 1u);
  // Checked at catch-ups (at least once per IRQ period): after the limit, never at it.
  EXPECT_GT(g_board.now - last_kick, watchdog_limit_cycles);
  EXPECT_LE(g_board.now - last_kick, watchdog_limit_cycles + irq_period + 64);
  api->run(0);  // the reset routine starts again; RAM survives
  EXPECT_EQ(main_cpu.memory[0x4904], 2);
  EXPECT_EQ(main_cpu.memory[0x4901], 1);
}

TEST_F(Machine, IrqsWhileMaskedAreCountedLost) {
  ASSERT_EQ(api->start(config), 0) << api->error();
  main_cpu.memory[0x4902] = 1;  // the reset routine keeps I set from the next start on
  g_board.restart = true;
  for (int i = 0; i < 5; ++i) api->run(0);
  const machine_stats s = stats();
  EXPECT_GE(s.irqs_lost, 3u);
  EXPECT_TRUE(g_board.seq.irq_pending);
}

TEST_F(Machine, ScriptDrivesInputsPokesAndEnds) {
  const fs::path script = dir / "s.txt";
  std::ofstream(script) << "3 firel 1\n5 poke 0x4841 0x2A\n8 end\n";
  const std::string path = script.string();
  config.script = path.c_str();
  ASSERT_EQ(api->start(config), 0) << api->error();
  run_passes(8);
  const machine_stats s = stats();
  EXPECT_EQ(s.quit, 1u);
  EXPECT_EQ(s.phase, 0x2Au);
  EXPECT_EQ(g_board.dev.in0, 0x5F);
  headless().controls.firer = 1;  // live input is ignored while the script has events
  api->run(0);
  EXPECT_EQ(g_board.dev.in0, 0x5F);
}

TEST_F(Machine, LatchesBetweenTheBoards) {
  ASSERT_EQ(api->start(config), 0) << api->error();
  run_passes(2);
  main_cpu.memory[0x4903] = 0x41;
  run_passes(4);
  EXPECT_EQ(sound_cpu.memory[0x2001], 0x41);
  EXPECT_EQ(g_board.dev.sound_to_main, 0x42);
  EXPECT_EQ(main_read_latch_status(g_board.dev) & 0x40, 0x40);
  EXPECT_EQ(main_read_sound_latch(g_board.dev), 0x42);
  EXPECT_EQ(main_read_latch_status(g_board.dev) & 0x40, 0);
}

TEST_F(Machine, PacedRunFollowsTheWallClock) {
  config.turbo = 0;
  ASSERT_EQ(api->start(config), 0) << api->error();
  api->run(1000.0);  // anchors
  const uint64_t anchored = stats().cycles;
  api->run(1000.0);
  EXPECT_EQ(stats().cycles, anchored);  // same time: nothing runs
  api->run(1010.0);
  EXPECT_GE(stats().cycles, anchored + 15120);
  const uint64_t before = stats().cycles;
  api->run(2010.0);  // a second late: skip, re-anchor, run 4 ms
  EXPECT_GE(stats().cycles, before + 6048);
  EXPECT_LT(stats().cycles, before + 6048 + 64);
}

TEST_F(Machine, StartFailures) {
  config.romdir = "/nonexistent";
  EXPECT_EQ(api->start(config), 1);
  EXPECT_NE(std::string(api->error()).find("No ROMs found in /nonexistent"), std::string::npos);

  config.romdir = romdir.c_str();
  for (generated_program* p : {&g_program.main, &g_program.sound}) {
    p->fingerprint ^= 1;
    EXPECT_EQ(api->start(config), 1);
    EXPECT_NE(std::string(api->error()).find("is not the one this program was built from (" + std::string(p->name)),
              std::string::npos)
        << api->error();
    p->fingerprint ^= 1;
  }

  config.script = "/nonexistent/script.txt";
  EXPECT_EQ(api->start(config), 1);
  EXPECT_STREQ(api->error(), "cannot open script /nonexistent/script.txt");
}

// The patched words and the runtime's widescreen(), which the generated variants read, follow the
// setting together: from the start and at the next run after each change, both ways.
TEST_F(Machine, WidescreenPatchFollowsTheSetting) {
  g_settings.widescreen = false;
  ASSERT_EQ(api->start(config), 0) << api->error();
  EXPECT_EQ(main_cpu.memory[0xEB55], 0x3A);
  EXPECT_FALSE(main_cpu_ops::widescreen());
  api->run(0);
  EXPECT_FALSE(main_cpu_ops::widescreen());
  g_settings.widescreen = true;
  api->run(0);
  EXPECT_EQ(main_cpu.memory[0xEB55], 0xE4);
  EXPECT_TRUE(main_cpu_ops::widescreen());
  g_settings.widescreen = false;
  api->run(0);
  EXPECT_EQ(main_cpu.memory[0xEB55], 0x3A);
  EXPECT_FALSE(main_cpu_ops::widescreen());
}

TEST_F(Machine, MainBoardDecoders) {
  ASSERT_EQ(api->start(config), 0) << api->error();
  api->run(0);
  control_state c{0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  devices_live_input(g_board.dev, c);
  EXPECT_EQ(board_io_read(0x4300), 0xDF);
  EXPECT_EQ(board_io_read(0x4320) & 0x3F, 0x34);
  c.firel = c.firer = 1;
  c.thumbl = 1;
  c.sndtest = 1;
  devices_live_input(g_board.dev, c);
  EXPECT_EQ(board_io_read(0x431F), 0x1F);
  EXPECT_EQ(board_io_read(0x4321), board_io_read(0x4320));  // mirrored over the 32-byte block
  EXPECT_EQ(board_io_read(0x4320) & 0x3F, 0x14);
  EXPECT_EQ(g_board.dev.sndtest, 0);

  // Bank latch: bit 7 of 0x4684 only.
  main_cpu.memory[0x6010] = 0xA1;
  main_cpu.memory[0x6010 + second_bank_offset] = 0xB2;
  io_write8(0x4684, 0x80);
  EXPECT_EQ(mem_read8(0x6010), 0xB2);
  io_write8(0x4685, 0x00);
  EXPECT_EQ(mem_read8(0x6010), 0xB2);
  io_write8(0x4684, 0x00);
  EXPECT_EQ(mem_read8(0x6010), 0xA1);
  io_write8(0x4685, 0x80);
  EXPECT_EQ(mem_read8(0x6010), 0xA1);

  // ADC channels.
  c.pitch = 0x23;
  c.yaw = 0x45;
  devices_live_input(g_board.dev, c);
  board_io_write(0x46C1, 0);
  EXPECT_EQ(board_io_read(0x4380), 0x45);
  board_io_write(0x46C0, 0);
  EXPECT_EQ(board_io_read(0x4380), 0x23);
  board_io_write(0x46C2, 0);
  EXPECT_EQ(board_io_read(0x4380), 0);

  // Acknowledge discards a pending IRQ.
  g_board.seq.irq_pending = true;
  board_io_write(0x4660, 0);
  EXPECT_FALSE(g_board.seq.irq_pending);

  // The sound-to-main latch: the status bit is cleared by the first read, the value stays.
  g_board.dev.sound_to_main = 0x77;
  riot_set_port_a_inputs(g_board.dev.riot, 0x40, 0x40);
  EXPECT_EQ(board_io_read(0x4401), 0x40);
  EXPECT_EQ(board_io_read(0x4400), 0x77);
  EXPECT_EQ(board_io_read(0x4401), 0x00);
  EXPECT_EQ(board_io_read(0x4400), 0x77);
}

TEST_F(Machine, SoundResetRestartsAtTheMainCpusTime) {
  ASSERT_EQ(api->start(config), 0) << api->error();
  for (int i = 0; i < 3; ++i) api->run(0);
  main_cpu.cycles += 1000;  // the main CPU's time when it writes the port
  board_io_write(0x46E0, 0);
  EXPECT_EQ(stats().sound_resets, 1u);
  EXPECT_EQ(sound_cpu.cycles, main_cpu.cycles);
  EXPECT_EQ(g_board.seq.next_speech, main_cpu.cycles + speech_period);
  EXPECT_EQ(sound_cpu.I, 1);
  EXPECT_EQ(board_io_read(0x4401), 0);
}

// Lines of the log file that contain every one of the given parts.
int log_lines_with(const fs::path& log, std::initializer_list<std::string> parts) {
  std::ifstream in(log);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    bool all = true;
    for (const std::string& p : parts) all = all && line.find(p) != std::string::npos;
    n += all;
  }
  return n;
}

TEST_F(Machine, HaltsAreLoggedOncePerRunWithTheirPlace) {
  const fs::path log = dir / "machine.log";
  ASSERT_EQ(log_open(log.string().c_str()), 0);
  ASSERT_EQ(api->start(config), 0) << api->error();
  run_passes(2);
  sound_cpu.memory[0x2003] = 1;  // the sound CPU misses an indirect jump, again and again
  for (int i = 0; i < 4; ++i) api->run(0);
  EXPECT_GT(g_sound_starts, 50u);
  sound_cpu.memory[0x2003] = 0;
  main_cpu.memory[0x4905] = 1;  // the main CPU misses an indirect jump on every start from now on
  for (int guard = 0; guard < 400 && stats().watchdog_bites < 2; ++guard) api->run(0);
  EXPECT_EQ(stats().watchdog_bites, 2u);
  EXPECT_EQ(stats().swi, 2u);   // a miss halts the main CPU like an SWI
  main_cpu.memory[0x4905] = 2;  // now an SWI
  for (int guard = 0; guard < 400 && stats().watchdog_bites < 4; ++guard) api->run(0);
  EXPECT_EQ(stats().swi, 4u);
  log_close();

  EXPECT_EQ(log_lines_with(log, {"[WARN ]"}), 3);
  EXPECT_EQ(log_lines_with(log, {"[WARN ]",
                                 "main CPU (test_main): no routine at $6123 (bank 1), nearest routine below: "
                                 "BANKED+$23; A=5A B=",
                                 "X=1234"}),
            1);
  EXPECT_EQ(log_lines_with(log, {"[WARN ]", "main CPU (test_main): SWI at $F27A (bank 0), in RESET+$19; ", "cycles="}),
            1);
  EXPECT_EQ(log_lines_with(log, {"[WARN ]",
                                 "sound CPU (test_sound): no routine at $4123 (bank 0), no routine at or "
                                 "below it; A=",
                                 "S=107F"}),
            1);
}

// A sound program that keeps missing starts over at RESET again and again; each start runs on a
// fresh stack, so the stack in use at RESET stays where it was at the first restart.
TEST_F(Machine, SoundProgramThatKeepsHaltingStartsOverOnAFreshStack) {
  ASSERT_EQ(api->start(config), 0) << api->error();
  run_passes(2);
  g_sound_starts = 0;
  sound_cpu.memory[0x2003] = 1;
  for (int guard = 0; guard < 2000 && g_sound_starts < 5000; ++guard) api->run(0);
  EXPECT_GE(g_sound_starts, 5000u);
  EXPECT_GT(g_sound_start_depth[0], 0u);
  EXPECT_EQ(g_sound_start_depth[1], g_sound_start_depth[0]);
  EXPECT_EQ(sound_cpu.I, 1);  // every start begins with interrupts masked
  const uint32_t passes = stats().passes;
  sound_cpu.memory[0x2003] = 0;  // and the program runs on as before
  const uint8_t loops = sound_cpu.memory[0x2000];
  run_passes(passes + 3);
  EXPECT_NE(sound_cpu.memory[0x2000], loops);
  EXPECT_EQ(stats().watchdog_bites, 0u);
}

// Each routine the machine starts must have a row in its program's table; without one, start
// names the address instead of running into a missing routine.
TEST_F(Machine, StartNeedsTheResetAndIrqRoutines) {
  const struct {
    uint16_t generated_program::*field;
    generated_program recompiled_program::*program;
    const char* message;
  } cases[] = {
      {&generated_program::reset_address, &recompiled_program::main,
       "The main program (test_main) has no routine at its reset address $F262."},
      {&generated_program::irq_address, &recompiled_program::main,
       "The main program (test_main) has no routine at its IRQ address $EF57."},
      {&generated_program::reset_address, &recompiled_program::sound,
       "The sound program (test_sound) has no routine at its reset address $7D45."},
      {&generated_program::irq_address, &recompiled_program::sound,
       "The sound program (test_sound) has no routine at its IRQ address $7DF4."},
  };
  for (const auto& c : cases) {
    uint16_t& address = g_program.*c.program.*c.field;
    ++address;
    EXPECT_EQ(api->start(config), 1);
    EXPECT_STREQ(api->error(), c.message);
    --address;
  }
  g_program.sound.has_irq = false;
  EXPECT_EQ(api->start(config), 1);
  EXPECT_STREQ(api->error(), "The sound program (test_sound) has no IRQ routine.");
  g_program.sound.has_irq = true;
  EXPECT_EQ(api->start(config), 0) << api->error();
}

// The stack reservation failures are made with an address-space limit, which Windows lacks.
#ifndef _WIN32
// Virtual memory the process maps now, in bytes.
size_t mapped_bytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Runs f with the address space limited to what is mapped now plus headroom (which may be
// negative: what is mapped stays, nothing new fits), then lifts the limit.
template <typename F>
void with_address_space(ptrdiff_t headroom, F f) {
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
  rlimit low = old;
  low.rlim_cur = static_cast<rlim_t>(static_cast<ptrdiff_t>(mapped_bytes()) + headroom);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &low), 0);
  f();
  ASSERT_EQ(setrlimit(RLIMIT_AS, &old), 0);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif

TEST_F(Machine, StartFailsWhenAStackCannotBeReserved) {
  if (address_sanitizer) GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
  const struct {
    ptrdiff_t headroom;
    const char* message;
  } cases[] = {
      {4u << 20, "Cannot reserve 8 MiB of address space for the sound CPU's stack."},
      {64u << 20, "Cannot reserve 256 MiB of address space for the main CPU's stack."},
  };
  for (const auto& c : cases) {
    int rc = 0;
    with_address_space(c.headroom, [&] { rc = api->start(config); });
    EXPECT_EQ(rc, 1);
    EXPECT_STREQ(api->error(), c.message);
  }
  ASSERT_EQ(api->start(config), 0) << api->error();  // with the address space back, it starts
  run_passes(2);
}

TEST_F(Machine, RunEndsWhenTheCpuStackCannotBeReservedAgain) {
  if (address_sanitizer) GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
  ASSERT_EQ(api->start(config), 0) << api->error();
  run_passes(2);
  // Below what is mapped by more than the sound CPU's stack: neither stack, once freed, fits again.
  with_address_space(-(16 << 20), [&] {
    board_io_write(0x46E0, 0);  // the sound CPU cannot start again: it stays stopped
    EXPECT_EQ(g_board.sound_fiber, nullptr);
    g_board.restart = true;  // nor can the main CPU
    api->run(0);
  });
  EXPECT_EQ(g_board.cpu_fiber, nullptr);
  EXPECT_EQ(stats().quit, 1u);
  const uint64_t cycles = stats().cycles;
  api->run(0);  // with the address space back, the main CPU starts again
  EXPECT_GT(stats().cycles, cycles);
  board_io_write(0x46E0, 0);
  EXPECT_NE(g_board.sound_fiber, nullptr);
}

#endif  // _WIN32

}  // namespace

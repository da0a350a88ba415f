// The 1983 board on the interpreted cores, running the demo ROM set of the build: the map with the
// second bank, passes at the frame point, pictures, the game's phases under a script compared with
// the recompiled engine, SWI counting and the wide-screen patch words.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/log.h"
#include "machine/board/rom_set.h"
#include "machine/corvane/interpreted_machine.h"
#include "machine/drevanth/drv_machine.h"
#include "machine/drevanth/drv_test_set.h"
#include "machine/interpreted/interp_run.h"
#include "platform/headless/headless.h"
#include "program.h"
#include "shell/options.h"
#include "shell/settings.h"
#include "support/headless_machine.h"

namespace {

namespace fs = std::filesystem;
// The board of the running 1983 machine on the interpreted cores.
interp::board& running_board() { return corvane_interp_running().board; }

const std::string demo_roms = std::string(CORVANE_BINARY_DIR) + "/bin/roms";

std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Coin, start, fly and shoot (the end-to-end tests' play script).
const char* const play_script =
    "10 coinl 1\n14 coinl 0\n"
    "40 firel 1\n44 firel 0\n"
    "60 yaw 0x60\n120 yaw 0x80\n130 pitch 0x70\n160 pitch 0x80\n"
    "70 firer 1\n74 firer 0\n100 firer 1\n104 firer 0\n200 thumbl 1\n204 thumbl 0\n";

class CorvaneInterp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (read_bytes(demo_roms + "/corvane_main_rev2.bin").size() != 0x10000) GTEST_SKIP() << "demo set not built";
    ASSERT_TRUE(fresh_headless_turbo());
    dir = fresh_dir(std::string("corvane-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    table = read_text(std::string(CORVANE_BINARY_DIR) + "/demo/corvane/corvane-demo-romset.txt");
    config.romdir = demo_roms.c_str();
    config.turbo = 1;
  }
  void TearDown() override { ring_free(headless().ring); }

  const machine_api* interpreted(uint16_t frame_address = 0x602F) {
    return corvane_interp_machine({table.c_str(), frame_address});
  }
  static machine_stats stats_of(const machine_api* m) {
    machine_stats s;
    m->stats(s);
    return s;
  }
  void write_script(const std::string& text) {
    script_path = (dir / "script.txt").string();
    std::ofstream(script_path) << text;
    config.script = script_path.c_str();
  }
  // Runs to the given pass, noting the phase at each pass (as seen by the first look once the pass
  // count has reached it; a run call covers a quarter of a pass or less).
  static std::vector<uint32_t> phases_until(const machine_api* m, uint32_t passes) {
    std::vector<uint32_t> phase_at;
    for (int guard = 0; guard < 100000; ++guard) {
      const machine_stats s = stats_of(m);
      while (phase_at.size() <= s.passes && phase_at.size() <= passes) phase_at.push_back(s.phase);
      if (s.passes >= passes) break;
      m->run(0);
    }
    return phase_at;
  }
  static uint8_t main_read(uint16_t a) { return cpu6809_bus_read(running_board().main_cpu, a); }
  static void main_write(uint16_t a, uint8_t v) { cpu6809_bus_write(running_board().main_cpu, a, v); }

  fs::path dir;
  std::string table, script_path;
  machine_config config;
};

// The main CPU's regions are the running machine's own and carry it as their context.
TEST_F(CorvaneInterp, MainBusRegionsCarryTheRunningMachine) {
  const machine_api* m = interpreted();
  ASSERT_EQ(m->start(config), 0) << m->error();
  interp::machine& running = corvane_interp_running();
  EXPECT_EQ(running.board.main_cpu.read_regions, running.main_reads);
  EXPECT_EQ(running.board.main_cpu.write_regions, running.main_writes);
  EXPECT_EQ(running.main_reads[0].context, &running);
  EXPECT_EQ(running.main_writes[0].context, &running);
  EXPECT_EQ(main_read(0x6000), running.board.main_mem[0x6000]);  // bank 0, through the handler
  m->stop();
}

TEST_F(CorvaneInterp, BootsDrawsAndCountsPassesAtTheFramePoint) {
  const machine_api* m = interpreted();
  EXPECT_STREQ(m->name(), "Corvane ROMs on 6809 cores");
  ASSERT_EQ(m->start(config), 0) << m->error();
  const std::vector<uint32_t> phases = phases_until(m, 100);
  const machine_stats s = stats_of(m);
  EXPECT_EQ(s.passes, 100u);
  EXPECT_GE(s.pictures, 95u);
  EXPECT_GT(s.vectors, 50u);
  // The demo's frame wait lets at least four IRQ periods pass per pass; its start-up runs masked
  // through four of them (as on the recompiled engine).
  EXPECT_GE(s.irqs, 4 * s.passes);
  EXPECT_LE(s.irqs, 6 * s.passes);
  EXPECT_EQ(s.irqs_lost, 4u);
  EXPECT_EQ(s.watchdog_bites, 0u);
  EXPECT_EQ(s.swi, 0u);
  ASSERT_EQ(phases.size(), 101u);
  EXPECT_EQ(phases[0], 0u);    // boot
  EXPECT_EQ(phases[100], 1u);  // attract
  EXPECT_EQ(headless().ring.picture_count, s.pictures);
}

TEST_F(CorvaneInterp, PassesCountOnlyInstructionsStartingAtTheFramePoint) {
  // 0x602F is the JSR of the per-pass point; 0x6030 is its operand, never executed.
  const machine_api* m = interpreted(0x6030);
  ASSERT_EQ(m->start(config), 0) << m->error();
  for (int i = 0; i < 200; ++i) m->run(0);
  const machine_stats s = stats_of(m);
  EXPECT_EQ(s.passes, 0u);
  EXPECT_GT(s.pictures, 40u);  // the game runs all the same
}

// The game's phases follow the script pass for pass as on the recompiled engine.
TEST_F(CorvaneInterp, ScriptedPlayGoesThroughThePhasesOfTheRecompiledEngine) {
  write_script(play_script);
  const machine_api* native = recompiled_machine(corvane_program());
  ASSERT_EQ(native->start(config), 0) << native->error();
  const auto expected = phases_until(native, 600);
  native->stop();
  ASSERT_GE(expected.size(), 3u);

  ring_free(headless().ring);
  headless() = headless_state{};
  ASSERT_TRUE(ring_init(headless().ring));
  const machine_api* m = interpreted();
  ASSERT_EQ(m->start(config), 0) << m->error();
  const std::vector<uint32_t> phases = phases_until(m, 600);
  ASSERT_EQ(phases.size(), expected.size());
  // Where the recompiled engine's phase holds over three passes the interpreted one shows the
  // same; at a change the look inside the pass may catch a one-pass phase or not.
  int compared = 0;
  for (size_t p = 1; p + 1 < expected.size(); ++p) {
    if (expected[p - 1] != expected[p] || expected[p + 1] != expected[p]) continue;
    EXPECT_EQ(phases[p], expected[p]) << "pass " << p;
    ++compared;
  }
  EXPECT_GT(compared, 590);
  const machine_stats s = stats_of(m);
  EXPECT_EQ(s.passes, 600u);
  EXPECT_GE(s.pictures, 590u);
  EXPECT_GT(s.vectors, 50u);
  EXPECT_EQ(s.watchdog_bites, 0u);
  EXPECT_EQ(s.swi, 0u);
  EXPECT_GT(running_board().dev.audio.speech_count, 0u);
  m->stop();
}

TEST_F(CorvaneInterp, PhaseOutOfRangeEndsInOneSwiAndTheWatchdog) {
  write_script("100 poke 0x4841 61\n");
  const machine_api* m = interpreted();
  ASSERT_EQ(m->start(config), 0) << m->error();
  (void)phases_until(m, 300);
  const machine_stats s = stats_of(m);
  EXPECT_EQ(s.swi, 1u);
  EXPECT_EQ(s.watchdog_bites, 1u);
  EXPECT_EQ(s.resets, 1u);
  EXPECT_EQ(s.passes, 300u);
  EXPECT_LT(s.phase, 61u);
}

TEST_F(CorvaneInterp, MapWithTheSecondBankAndDroppedRomWrites) {
  const machine_api* m = interpreted();
  ASSERT_EQ(m->start(config), 0) << m->error();
  g_settings.widescreen = false;
  m->run(0);
  const std::vector<uint8_t> main = read_bytes(demo_roms + "/corvane_main_rev2.bin");
  const std::vector<uint8_t> bank1 = read_bytes(demo_roms + "/corvane_bank1.bin");
  ASSERT_EQ(bank1.size(), 0x2000u);
  const uint16_t probes[] = {0x3000, 0x6000, 0x6164, 0x7FFF, 0x8000, 0xC123, 0xFFFE};
  for (const uint8_t latch : {0x00, 0x80}) {
    main_write(0x4684, latch);
    for (const uint16_t a : probes) {
      const bool banked = latch && a >= 0x6000 && a < 0x8000;
      const uint8_t rom = banked ? bank1[a - 0x6000] : main[a];
      EXPECT_EQ(main_read(a), rom) << std::hex << a << " latch " << +latch;
      main_write(a, static_cast<uint8_t>(~rom));
      EXPECT_EQ(main_read(a), rom) << std::hex << a << " latch " << +latch;
    }
  }
  main_write(0x4684, 0x00);
  for (const uint16_t a : {0x4000, 0x42FF, 0x43A0, 0x4702}) EXPECT_EQ(main_read(a), 0) << std::hex << a;
  main_write(0x2FFF, 0x5C);
  EXPECT_EQ(main_read(0x2FFF), 0x5C);
}

TEST_F(CorvaneInterp, WidescreenWordsFollowTheSetting) {
  ASSERT_TRUE(g_settings.widescreen);
  const machine_api* m = interpreted();
  ASSERT_EQ(m->start(config), 0) << m->error();
  const auto words = [] {
    std::vector<uint16_t> w;
    for (const widescreen_patch& p : widescreen_patches)
      w.push_back(static_cast<uint16_t>(main_read(p.address) << 8 | main_read(p.address + 1)));
    return w;
  };
  std::vector<uint16_t> wide, narrow;
  for (const widescreen_patch& p : widescreen_patches) {
    wide.push_back(p.wide);
    narrow.push_back(p.narrow);
  }
  EXPECT_EQ(words(), wide);
  g_settings.widescreen = false;
  m->run(0);
  EXPECT_EQ(words(), narrow);
  g_settings.widescreen = true;
  m->run(0);
  EXPECT_EQ(words(), wide);
}

// The wide screen takes the variants of the description that fits the set (the demo set's, which
// the build carries), as the generated code does: WRAPX's SUBD #395 and ADDD #-390 widen to 645
// and -640 and narrow again. Without a description the patch table alone is applied, and the log
// says so.
TEST_F(CorvaneInterp, WideScreenTakesTheVariantsOfTheSetsDescription) {
  ASSERT_TRUE(g_settings.widescreen);
  const fs::path log = dir / "wide.log";
  ASSERT_EQ(log_open(log.string().c_str()), 0);
  const auto word = [](uint16_t a) { return static_cast<uint16_t>(main_read(a) << 8 | main_read(a + 1)); };
  const machine_api* m =
      corvane_interp_machine({table.c_str(), 0x602F, corvane_descriptions, corvane_description_count});
  ASSERT_EQ(m->start(config), 0) << m->error();
  EXPECT_EQ(word(0xAEC0), 645);
  EXPECT_EQ(word(0xAEC5), static_cast<uint16_t>(-640));
  g_settings.widescreen = false;
  m->run(0);
  EXPECT_EQ(word(0xAEC0), 395);
  EXPECT_EQ(word(0xAEC5), static_cast<uint16_t>(-390));
  m->stop();
  g_settings.widescreen = true;
  const machine_api* bare = interpreted();
  ASSERT_EQ(bare->start(config), 0) << bare->error();
  EXPECT_EQ(word(0xAEC0), 395);
  bare->stop();
  log_close();
  const std::string text = read_text(log.string());
  EXPECT_NE(text.find("wide screen: the patch table and the 14 variants of program description corvane_demo_main "
                      "(20 immediates, 2 doubled reads)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("wide screen: the patch table only, no program description of this set is known"),
            std::string::npos)
      << text;
}

TEST_F(CorvaneInterp, StartFailuresGiveTheLoadersMessages) {
  const fs::path none = dir / "none", owner = dir / "owner";
  fs::create_directories(none);
  fs::create_directories(owner);
  std::ofstream(owner / "corvane-romset.txt")
      << "16384 nowhere:0 12345678\n";  // an owner's table replaces the built-in one
  const struct {
    fs::path romdir;
    std::string message;
  } cases[] = {
      {none, "No ROMs found in " + none.string()},
      {owner, owner.string() + "/corvane-romset.txt: line 1: "},
  };
  for (const auto& c : cases) {
    const std::string romdir = c.romdir.string();
    config.romdir = romdir.c_str();
    const machine_api* m = interpreted();
    EXPECT_EQ(m->start(config), 1);
    EXPECT_EQ(std::string(m->error()).rfind(c.message, 0), 0u) << m->error();
    EXPECT_FALSE(headless().stream_open);
  }
}

}  // namespace

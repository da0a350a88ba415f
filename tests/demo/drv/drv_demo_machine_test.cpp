// The sequel demo set on the sequel machine itself (drv_machine with the table the build carries,
// the headless platform): a run without input keeps drawing with the logo on picture 590, banks
// and both program sets at work; the jingle and the phrase are heard in the mixed audio; coins
// and a trigger lead to a game whose score reaches the NOVRAM file; the cursor's limits follow the
// screen mode; the sound board's test switch plays everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "drv_set.h"
#include "machine/drevanth/drv_machine.h"
#include "machine/interpreted/interp_run.h"
#include "platform/headless/headless.h"
#include "shell/audio_output.h"
#include "shell/options.h"
#include "shell/settings.h"

extern const char drv_rom_table_text[];

namespace {

namespace fs = std::filesystem;
// The board of the running sequel machine.
interp::board& running_board() { return drv_running().board; }

constexpr uint16_t altrun = 0x4B2B, score = 0x4B18, table = 0x4B20, newrank = 0x4B29, curx = 0x4B2C;

bool blue_or_cyan(uint32_t colour) { return (colour & 0xFFFFFF) == 0xFF0000 || (colour & 0xFFFFFF) == 0xFFFF00; }
uint32_t bcd3(uint16_t a) {
  return (running_board().main_mem[a] << 16) | (running_board().main_mem[a + 1] << 8) | running_board().main_mem[a + 2];
}
int ram_word(uint16_t a) {
  return static_cast<int16_t>((running_board().main_mem[a] << 8) | running_board().main_mem[a + 1]);
}

// Samples of a mono 16-bit WAV file (after its 44-byte header).
std::vector<int16_t> wav_samples(const std::string& path) {
  const std::string bytes = drv_test::read_text(path);
  std::vector<int16_t> out;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    out.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  return out;
}
size_t loud(const std::vector<int16_t>& samples) {
  return static_cast<size_t>(
      std::count_if(samples.begin(), samples.end(), [](int16_t s) { return std::abs(s) > 1000; }));
}

// Reads of the bank window and bank selections by the main CPU, watched on its bus: after a reset
// the program reads nothing in the window before it has selected a bank (bank 3 is what every
// reset shows).
struct window_watch {
  const bus_region* reads = nullptr;  // the machine's own region lists
  const bus_region* writes = nullptr;
  bool selected = false;
  uint32_t early_reads = 0, selections = 0;
};
window_watch g_watch;

uint8_t watched_read(uint32_t offset, const bus_region&) {
  if (offset >= 0x8000 && offset < 0xA000 && !g_watch.selected) ++g_watch.early_reads;
  const bus_region& r = g_watch.reads[0];
  return r.read_handler(offset - r.first_address, r);
}
void watched_write(uint32_t offset, uint8_t value, const bus_region&) {
  if (offset >= 0x9FFC && offset <= 0x9FFF) {
    g_watch.selected = true;
    ++g_watch.selections;
  }
  const bus_region& r = g_watch.writes[0];
  r.write_handler(offset - r.first_address, value, r);
}
const bus_region watched_reads[] = {{0x0000, 0xFFFF, watched_read, nullptr, nullptr, nullptr},
                                    {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
const bus_region watched_writes[] = {{0x0000, 0xFFFF, nullptr, watched_write, nullptr, nullptr},
                                     {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};

class DrvDemoMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_options = run_options{};
    g_options.turbo = true;
    g_settings = platform_settings{};
    g_settings.widescreen = wide;
    headless() = headless_state{};
    ASSERT_TRUE(ring_init(headless().ring));
    const char* base = std::getenv("CORVANE_TEST_TMP");
    dir = fs::path(base ? base : "/tmp") / "demo_drv" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::snprintf(g_settings.nvram_path, sizeof g_settings.nvram_path, "%s", (dir / "drv.nv").c_str());
    romdir = fs::path(CORVANE_DRV_ZIP).parent_path().string();
    config.romdir = romdir.c_str();
    config.turbo = 1;
  }
  void TearDown() override {
    if (running) api->stop();
    audio_output_wav_complete();
    ring_free(headless().ring);
  }
  void start() {
    api = drv_machine(drv_rom_table_text);
    ASSERT_EQ(api->start(config), 0) << api->error();
    running = true;
  }
  void stop() {
    api->stop();
    running = false;
  }
  machine_stats stats() {
    machine_stats s;
    api->stats(s);
    return s;
  }
  // Turbo run calls until `count` pictures have been handed over; `input` sets the controls
  // before each call. A run call covers less than a picture, so the ring's last picture is then
  // picture `count`.
  void run_to_picture(uint32_t count, const std::function<void(control_state&, uint32_t)>& input = nullptr) {
    for (int guard = 0; guard < 4000000 && stats().pictures < count; ++guard) {
      if (input) input(headless().controls, stats().pictures);
      api->run(0);
      phases_seen(stats().phase);
    }
    ASSERT_EQ(stats().pictures, count);
  }
  void phases_seen(uint32_t phase) {
    if (phases.empty() || phases.back() != phase) phases.push_back(phase);
  }

  // Puts the window watch between the main CPU and its bus (after start: the reset vector is taken).
  void watch_the_window() {
    ASSERT_EQ(running_board().main_cpu.read_regions[0].first_address, 0u);
    g_watch = window_watch{running_board().main_cpu.read_regions, running_board().main_cpu.write_regions};
    running_board().main_cpu.read_regions = watched_reads;
    running_board().main_cpu.write_regions = watched_writes;
  }

  bool wide = false;
  fs::path dir;
  std::string romdir;
  machine_config config;
  const machine_api* api = nullptr;
  bool running = false;
  std::vector<uint32_t> phases;
};

class DrvDemoMachine : public DrvDemoMachineTest, public ::testing::WithParamInterface<bool> {
 protected:
  DrvDemoMachine() { wide = GetParam(); }
};

TEST_P(DrvDemoMachine, RunsWithoutInputAndShowsTheLogoOnPicture590) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(watch_the_window());
  ASSERT_EQ(audio_output_wav_open((dir / "attract.wav").c_str()), 0);
  const uint8_t altrun_start = running_board().main_mem[altrun];
  ASSERT_NO_FATAL_FAILURE(run_to_picture(590));
  EXPECT_EQ(g_watch.early_reads, 0u);
  EXPECT_EQ(g_watch.selections, stats().swi);
  const machine_stats s = stats();
  EXPECT_EQ(s.passes, s.pictures);
  EXPECT_EQ(s.watchdog_bites, 0u);
  EXPECT_EQ(s.resets, 0u);
  EXPECT_EQ(s.irqs_lost, 0u);
  EXPECT_EQ(s.phase, 1u);
  EXPECT_GE(s.swi, 2u * 589) << "banks 0 and 3 are selected every attract pass";
  EXPECT_NE(running_board().main_mem[altrun], altrun_start) << "the alternate set draws the model";
  EXPECT_LT(s.cycles, 590ull * 6 * 6144) << "a picture every four or five IRQ periods";

  // Picture 590 as the launcher keeps it: blue and cyan strokes at or below logical y 200; here
  // they are exactly the logo, inside its box (15 to 53 screen units above the centre).
  const picture_slot* last = ring_last_picture(headless().ring);
  ASSERT_NE(last, nullptr);
  int logo = 0;
  for (int i = 0; i < last->count; ++i) {
    const picture_line& l = last->lines[i];
    if (!blue_or_cyan(l.colour)) continue;
    ++logo;
    for (float y : {l.y0, l.y1}) {
      EXPECT_LE(y, 200.0f);
      EXPECT_GE(y, 15.0f * 300 / 140 - 1);
      EXPECT_LE(y, 54.0f * 300 / 140);
    }
    for (float x : {l.x0, l.x1}) EXPECT_LE(std::abs(x), 121.0f * 400 / 125);
  }
  EXPECT_GE(logo, 35);
  EXPECT_GT(last->count, logo + 40) << "the rest of the attract screen";

  // The jingle asked at boot is in the mixed audio.
  audio_output_wav_complete();
  EXPECT_GT(loud(wav_samples((dir / "attract.wav").string())), 44100u / 2);
}

// Coins and a trigger start a game; thirty seconds later it is over and the score is in the table,
// in the NOVRAM file the machine writes at stop, and in the table a new start recalls.
TEST_P(DrvDemoMachine, CoinsStartAGameWhoseScoreReachesTheNovram) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(run_to_picture(2600, [](control_state& c, uint32_t picture) {
    c = control_state{0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    c.coinl = picture >= 30 && picture < 33;
    c.firel = picture >= 60 && picture < 63;
    c.firer = picture >= 100 && picture % 24 < 2;
    c.yaw = static_cast<uint8_t>(picture / 90 % 2 ? 0x70 : 0x90);
  }));
  EXPECT_EQ(stats().watchdog_bites, 0u);
  EXPECT_EQ(stats().irqs_lost, 0u);
  std::vector<uint32_t> seen = phases;
  seen.erase(std::remove(seen.begin(), seen.end(), 2u), seen.end());  // the start lasts one pass
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 3, 4, 1})) << "boot, attract, play, game over, attract";
  const uint32_t points = bcd3(score);
  EXPECT_GE(points, 0x300u) << "thirty seconds flown";
  const int rank = running_board().main_mem[newrank];
  ASSERT_GE(rank, 1);
  ASSERT_LE(rank, 3);
  EXPECT_EQ(bcd3(table + 3 * (rank - 1)), points);
  std::vector<uint8_t> entries(running_board().main_mem + table, running_board().main_mem + table + 9);

  stop();
  const std::string nv = drv_test::read_text((dir / "drv.nv").string());
  ASSERT_EQ(nv.size(), 256u);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(((nv[2 * i] & 0xF) << 4) | (nv[2 * i + 1] & 0xF), entries[i]) << "table byte " << i;

  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(run_to_picture(5));
  EXPECT_EQ(std::vector<uint8_t>(running_board().main_mem + table, running_board().main_mem + table + 9), entries);
}

// "Ready pilot" at the start of a game, heard on its own with the POKEYs silenced.
TEST_P(DrvDemoMachine, ThePhraseIsHeardAtTheStart) {
  config.pokey_volume = 0;
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_EQ(audio_output_wav_open((dir / "start.wav").c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(run_to_picture(300, [](control_state& c, uint32_t picture) {
    c.coinr = picture >= 10 && picture < 12;
    c.firel = picture >= 20 && picture < 22;
  }));
  audio_output_wav_complete();
  EXPECT_EQ(stats().phase, 3u);
  EXPECT_GT(loud(wav_samples((dir / "start.wav").string())), 1000u);
}

// The cursor's x limits: 528 play units on the 4:3 screen, 704 on the wide one.
TEST_P(DrvDemoMachine, CursorReachesTheScreensEdge) {
  ASSERT_NO_FATAL_FAILURE(start());
  const int limit = GetParam() ? 704 : 528;
  ASSERT_NO_FATAL_FAILURE(run_to_picture(120, [](control_state& c, uint32_t picture) {
    c.coinaux = picture >= 10 && picture < 12;
    c.firer = picture >= 20 && picture < 22;
    c.yaw = 0x00;
  }));
  ASSERT_EQ(stats().phase, 3u);
  EXPECT_EQ(ram_word(curx), -limit);
  ASSERT_NO_FATAL_FAILURE(run_to_picture(220, [](control_state& c, uint32_t) { c.yaw = 0xFF; }));
  EXPECT_EQ(ram_word(curx), limit);
}

// With the sound board's test switch on at reset, its program plays every sound in turn: the
// phrase is heard (the POKEYs silenced) though the main board never asks for it.
TEST_F(DrvDemoMachineTest, SoundTestSwitchPlaysThePhrase) {
  config.pokey_volume = 0;
  headless().controls.sndtest = 1;
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_EQ(audio_output_wav_open((dir / "test.wav").c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(run_to_picture(900));
  audio_output_wav_complete();
  EXPECT_EQ(stats().phase, 1u);
  EXPECT_GT(loud(wav_samples((dir / "test.wav").string())), 1000u);
}

INSTANTIATE_TEST_SUITE_P(ScreenModes, DrvDemoMachine, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& mode) { return mode.param ? "Wide" : "Narrow"; });

}  // namespace

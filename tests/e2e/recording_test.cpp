// Recordings: a run recorded from live input (a player at the platform's control snapshot, in
// this process) plays back in the display-less executable with every checksum equal, on both
// 1983 engines whichever recorded it; a recording with one control changed reports the pass
// where the game went another way; recordings of another game or ROM set, and damaged ones, are
// refused.
#include <string>
#include <vector>

#include "base/paths.h"
#include "e2e/game_run.h"
#include "machine/corvane/interpreted_machine.h"
#include "platform/headless/headless.h"
#include "program.h"
#include "shell/options.h"
#include "shell/recording_file.h"
#include "shell/rewind.h"
#include "shell/settings.h"
#include "shell/shell_main.h"

namespace {

using namespace e2e;

const machine_api* choose_1983(bool) {
  if (g_options.engine == engine_choice::interpreted) return corvane_interp_machine({corvane_program().rom_table_text, 0x602F});
  return recompiled_machine(corvane_program());
}

// The player: a coin, a start by the trigger, some steering and shooting, at control snapshots
// (one per pass while recording).
int g_poll = 0;
void play(control_state& c) {
  const int poll = ++g_poll;
  c.coinl = poll >= 10 && poll < 14;
  c.firel = poll >= 40 && poll < 44;
  c.yaw = poll >= 60 && poll < 120 ? 0x60 : poll >= 400 && poll < 460 ? 0xA8 : 0x80;
  c.pitch = poll >= 130 && poll < 160 ? 0x70 : 0x80;
  c.firer = poll > 200 && poll % 50 < 4;
  c.thumbl = poll >= 700 && poll < 704;
}

class Recording : public Game {
 protected:
  // Records 1200 passes in this process on the given engine, in 4:3.
  void record_here(const char* engine, const char* file) {
    write("corvane.ini", "[main]\nwidescreen=0\n");
    set_exe_dir((dir.generic_string() + "/").c_str());
    g_options = run_options{};
    g_settings = platform_settings{};
    headless() = headless_state{};
    headless().on_poll = play;
    g_poll = 0;
    // This process's folder is not the test's: its files are named in full.
    std::vector<std::string> args = {"VantorrCorvaneArcadeRE", "--turbo", "--passes", "1200", "--engine", engine,
                                     "--record", (dir / file).generic_string(), "--stats",
                                     (dir / "rec.txt").generic_string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ASSERT_EQ(shell_main(static_cast<int>(argv.size()), argv.data(), shell_hooks{choose_1983, nullptr}), 0);
    headless().on_poll = nullptr;
    EXPECT_EQ(num(stats("rec.txt"), "phase"), 3u);  // the player's coin and trigger started a game
  }
  std::string out() { return console_text(dir / "out.txt"); }
};

TEST_F(Recording, LiveInputPlaysBackOnBothEnginesWhicheverRecorded) {
  for (const char* recorder : {"recompiled", "interpreted"}) {
    SCOPED_TRACE(recorder);
    const std::string file = std::string(recorder) + ".inp";
    record_here(recorder, file.c_str());
    EXPECT_NE(log().find("recording: passes 0 to 1200 (20 checksums"), std::string::npos) << log();
    for (const char* player : {"interpreted", "recompiled"}) {
      SCOPED_TRACE(player);
      EXPECT_EQ(run("--turbo --playback " + file + " --engine " + player + " --stats play.txt"), 0) << out();
      EXPECT_NE(out().find("playback matches the recording: 1200 passes, 20 checksums equal"), std::string::npos)
          << out();
      EXPECT_EQ(num(stats("play.txt"), "phase"), 3u);
    }
  }
  // A recording is small: 1200 passes of play in a few kilobytes.
  EXPECT_LT(fs::file_size(dir / "interpreted.inp"), 8192u);
}

std::vector<uint8_t> bytes_of(const fs::path& p) {
  const std::string s = read_file(p);
  return std::vector<uint8_t>(s.begin(), s.end());
}
void put(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST_F(Recording, AChangedControlReportsThePassWhereItDiffers) {
  record_here("interpreted", "live.inp");
  recording r;
  std::string why;
  ASSERT_TRUE(decode_recording(bytes_of(dir / "live.inp"), r, why)) << why;
  ASSERT_EQ(r.controls.size(), 1200u);
  // No coin: the game never starts, and the first checksum after it (pass 60) differs.
  for (int pass = 10; pass < 14; ++pass) r.controls[pass - 1].coinl = 0;
  put(dir / "no_coin.inp", encode_recording(r));
  EXPECT_EQ(run("--turbo --playback no_coin.inp --engine recompiled"), 3);
  EXPECT_NE(out().find("playback differs from the recording at pass 60\n"), std::string::npos) << out();
  EXPECT_NE(log().find("playback differs from the recording at pass 60"), std::string::npos);
  // One shot fewer late in the game: found at the checksum after it, not before.
  ASSERT_TRUE(decode_recording(bytes_of(dir / "live.inp"), r, why)) << why;
  for (int pass = 1; pass <= 1200; ++pass)
    if (pass > 1000 && r.controls[pass - 1].firer) r.controls[pass - 1].firer = 0;
  put(dir / "late.inp", encode_recording(r));
  EXPECT_EQ(run("--turbo --playback late.inp --engine interpreted"), 3);
  const std::string text = out();
  const size_t at = text.find("playback differs from the recording at pass ");
  ASSERT_NE(at, std::string::npos) << text;
  const unsigned long pass = std::stoul(text.substr(at + 44));
  EXPECT_GT(pass, 1000u);
  EXPECT_EQ(pass % 60, 0u);
}

TEST_F(Recording, ForeignOrDamagedRecordingsAreRefused) {
  record_here("recompiled", "live.inp");
  ASSERT_EQ(run("--game drv --turbo --passes 120 --record drv.inp"), 0);
  const std::vector<uint8_t> good = bytes_of(dir / "live.inp");
  ASSERT_GT(good.size(), 400u);
  std::vector<uint8_t> flipped = good;
  flipped[flipped.size() / 2] ^= 4;
  recording r;
  std::string why;
  ASSERT_TRUE(decode_recording(good, r, why));
  r.crcs[0] ^= 1;
  const std::vector<uint8_t> other_set = encode_recording(r);
  struct row {
    const char* name;
    std::vector<uint8_t> bytes;  // empty: drv.inp
    const char* reason;
  } rows[] = {
      {"another game", {}, "it was recorded with the game 'drv', not 'corvane'"},
      {"another ROM set", other_set, "it was recorded with another ROM set: image 1 is 65536 bytes with CRC-32"},
      {"bit flipped", flipped, "damaged: its checksum does not match"},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 7), "damaged"},
      {"not a recording", {'h', 'e', 'l', 'l', 'o'}, "not a recording"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    std::string file = "drv.inp";
    if (!c.bytes.empty()) {
      file = "bad.inp";
      put(dir / file, c.bytes);
    }
    EXPECT_EQ(run("--turbo --playback " + file), 1);
    EXPECT_NE(out().find("playback: " + file + " refused: " + c.reason), std::string::npos) << out();
    EXPECT_NE(log().find(c.reason), std::string::npos);
  }
}

// A recording that starts from a save state carries it: the playback starts there too, on the
// sequel and on the 1983 game's interpreted cores, which the playback takes by itself.
TEST_F(Recording, ARecordingFromAStateCarriesTheState) {
  for (const char* game : {"drv", "corvane"}) {
    SCOPED_TRACE(game);
    const std::string g = std::string("--game ") + game + " --turbo ";
    ASSERT_EQ(run(g + "--passes 300 --save-state 300 s.sta"), 0);
    ASSERT_EQ(run(g + "--state s.sta --passes 900 --record fromstate.inp"), 0);
    fs::remove(dir / "s.sta");  // the playback needs only the recording
    EXPECT_EQ(run(g + "--playback fromstate.inp --stats p.txt"), 0) << out();
    EXPECT_NE(stats("p.txt").at("machine"), "recompiled 6809");
    EXPECT_NE(out().find("playback matches the recording: 600 passes, 10 checksums equal"), std::string::npos) << out();
  }
}

}  // namespace

namespace {

// The rewind history on the 1983 game's interpreted cores, run call by run call as the shell's
// loop takes it: after 10 s of play, 5 s of steps back give the state taken 5 s earlier, byte for
// byte; the history holds at most 30 s, and no more than its byte limit.
class Rewind : public ::testing::Test {
 protected:
  void SetUp() override {
    g_options = run_options{};
    g_options.turbo = g_options.hidden = g_options.no_nvram = true;
    g_settings = platform_settings{};
    headless() = headless_state{};
    ASSERT_TRUE(ring_init(headless().ring));
    m = corvane_interp_machine({corvane_program().rom_table_text, 0x602F});
    machine_config config;
    config.romdir = romdir.c_str();
    config.turbo = 1;
    ASSERT_EQ(m->start(config), 0) << m->error();
  }
  void TearDown() override {
    if (m) m->stop();
    ring_free(headless().ring);
  }
  machine_stats stats() {
    machine_stats s{};
    m->stats(s);
    return s;
  }
  // Runs until the machine has run the given emulated seconds, capturing after every call.
  void play_until(rewind_buffer& r, double seconds) {
    while (stats().cycles < static_cast<uint64_t>(seconds * 1512000)) {
      m->run(0);
      rewind_capture(r, *m, stats());
    }
  }
  const std::string romdir = std::string(CORVANE_BINARY_DIR) + "/bin/roms";
  const machine_api* m = nullptr;
};

TEST_F(Rewind, FiveSecondsBackIsTheStateOfFiveSecondsBefore) {
  rewind_buffer r;
  play_until(r, 5.0);
  for (const uint64_t taken = r.captures; r.captures == taken;) {  // up to the next state taken
    m->run(0);
    rewind_capture(r, *m, stats());
  }
  const std::vector<uint8_t> then = r.newest;  // the state the history took last
  const uint64_t then_cycles = r.newest_cycles;
  std::vector<uint8_t> now_state;
  m->save_state(now_state);
  EXPECT_EQ(then, now_state);
  play_until(r, 10.0);
  EXPECT_GT(r.captures, 250u);
  const uint32_t passes_before = stats().passes;
  int steps = 0;
  while (r.newest_cycles > then_cycles) {
    ASSERT_TRUE(rewind_step(r, *m)) << "step " << steps;
    ++steps;
  }
  EXPECT_EQ(r.newest_cycles, then_cycles);
  EXPECT_GT(steps, 100);  // picture by picture: a state every two passes
  EXPECT_LT(stats().passes, passes_before);
  now_state.clear();
  m->save_state(now_state);
  EXPECT_EQ(now_state, then);  // the machine itself is back there
  // And plays on from there as it did.
  play_until(r, 10.0);
  EXPECT_EQ(stats().passes, passes_before);
}

TEST_F(Rewind, TheHistoryIsBoundedInTimeAndBytes) {
  rewind_buffer r;
  play_until(r, 40.0);
  EXPECT_LE(rewind_history_seconds(r), 30.0);
  EXPECT_GT(rewind_history_seconds(r), 29.5);
  const size_t per_second = r.bytes / 30;
  EXPECT_GT(per_second, 0u);
  RecordProperty("rewind_bytes_per_second", static_cast<int>(per_second));
  // A limit of a third of that keeps about a third of the time.
  rewind_buffer small;
  small.limit = r.bytes / 3;
  play_until(small, 80.0);
  EXPECT_LE(small.bytes, small.limit);
  EXPECT_LT(rewind_history_seconds(small), 15.0);
  EXPECT_GT(rewind_history_seconds(small), 5.0);
  // Stepping back through all of it ends where the history ends.
  int steps = 0;
  while (rewind_step(small, *m)) ++steps;
  EXPECT_TRUE(small.older.empty());
  EXPECT_GT(steps, 50);
}

}  // namespace

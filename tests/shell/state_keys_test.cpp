// F5 and F7 in the run loop, on the headless platform with a machine whose state is its pass
// count: F5 writes the quick slot beside the executable, F7 brings the saved pass back, and a
// machine without states says so and runs on.
#include <fstream>
#include <string>
#include <vector>

#include "base/paths.h"
#include "platform/headless/headless.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "shell/settings.h"
#include "shell/shell_main.h"
#include "shell/recording_file.h"
#include "shell/state_file.h"
#include "support/test_util.h"

namespace {

struct counting_machine {
  machine_stats live{};
  std::vector<uint32_t> loaded;  // passes brought back by load_state
  int runs = 0;
  int pictures_shown = 0;
  int saves = 0;  // save_state calls
  const pass_input* input = nullptr;  // a recording's hold on the controls
};
counting_machine g_counting;

const char* counting_name() { return "counting"; }
int counting_start(const machine_config&) { return 0; }
const char* counting_error() { return ""; }
void counting_stats(machine_stats& out) { out = g_counting.live; }
// A pass per run call, 1/60 s of cycles each.
void counting_run(double) {
  ++g_counting.runs;
  ++g_counting.live.passes;
  g_counting.live.cycles = g_counting.live.passes * 25200ull;
  if (const pass_input* in = g_counting.input) {
    control_state c;
    in->controls(in->context, g_counting.live.passes, c);
    if (g_counting.live.passes % checksum_period == 0) in->checksum(in->context, g_counting.live.passes, 7);
  }
}
void counting_set_input(const pass_input* in) { g_counting.input = in; }
void counting_identity(std::vector<uint32_t>& sizes, std::vector<uint32_t>& crcs) {
  sizes = {16};
  crcs = {0x1234};
}
void counting_show_picture() { ++g_counting.pictures_shown; }
void counting_stop() {}
int counting_save(std::vector<uint8_t>& out) {
  ++g_counting.saves;
  const uint32_t p = g_counting.live.passes;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(p >> (8 * i)));
  return 0;
}
int counting_load(const uint8_t* data, size_t size, char* error, size_t error_size) {
  if (size != 4) {
    std::snprintf(error, error_size, "wrong size");
    return 1;
  }
  g_counting.live.passes = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
  g_counting.live.cycles = g_counting.live.passes * 25200ull;
  g_counting.loaded.push_back(g_counting.live.passes);
  return 0;
}
const machine_api with_states{counting_name, counting_start, counting_error, counting_stats,
                              counting_run,  counting_stop,  counting_save,  counting_load, counting_identity,
                              counting_set_input, counting_show_picture};
const machine_api without_states{counting_name, counting_start, counting_error, counting_stats,
                                 counting_run,  counting_stop,  nullptr,        nullptr, nullptr, nullptr, nullptr};
const machine_api* g_chosen = nullptr;
const machine_api* choose(bool) { return g_chosen; }

// Runs the game window (not hidden, paced) with F5 pressed at pump 20 and F7 at pump 60.
std::filesystem::path run_with_keys(const machine_api& m) {
  const std::filesystem::path dir = fresh_dir(test_name());
  set_exe_dir((dir.generic_string() + "/").c_str());
  g_options = run_options{};
  g_settings = platform_settings{};
  headless() = headless_state{};
  g_counting = counting_machine{};
  g_chosen = &m;
  headless().quit_after_pumps = 100;
  headless().on_pump = [] {
    if (headless().pumps == 20) headless().state = {state_key::save, 1};
    if (headless().pumps == 40) headless().state = {state_key::save, 9};
    if (headless().pumps == 60) headless().state = {state_key::load, 1};
  };
  std::string args[] = {"VantorrCorvaneArcadeRE", "--no-nvram"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  EXPECT_EQ(shell_main(static_cast<int>(argv.size()), argv.data(), shell_hooks{choose, nullptr}), 0);
  return dir;
}

TEST(StateKeys, F5SavesTheQuickSlotAndF7LoadsIt) {
  const std::filesystem::path dir = run_with_keys(with_states);
  const std::filesystem::path slot = dir / "sta" / "corvane-1.sta";
  ASSERT_TRUE(std::filesystem::exists(slot));
  EXPECT_TRUE(std::filesystem::exists(dir / "sta" / "corvane-9.sta"));  // a slot the chooser named
  std::vector<uint8_t> state;
  std::string why;
  ASSERT_TRUE(read_state_file(slot.generic_string().c_str(), "corvane", state, why)) << why;
  ASSERT_EQ(state.size(), 4u);
  const uint32_t saved = state[0] | state[1] << 8;
  EXPECT_GT(saved, 10u);
  ASSERT_EQ(g_counting.loaded.size(), 1u);
  EXPECT_EQ(g_counting.loaded[0], saved);
  EXPECT_LT(g_counting.live.passes, 100u - 20u);  // the passes after the save came again
  const std::string log = read_file(dir / "corvane.log");
  EXPECT_NE(log.find("state: pass " + std::to_string(saved) + " saved to " + slot.generic_string()), std::string::npos)
      << log;
  EXPECT_NE(log.find("state: loaded " + slot.generic_string() + " (pass " + std::to_string(saved) + ")"),
            std::string::npos);
}

TEST(StateKeys, AMachineWithoutStatesSaysSoAndRunsOn) {
  const std::filesystem::path dir = run_with_keys(without_states);
  EXPECT_FALSE(std::filesystem::exists(dir / "sta"));
  EXPECT_GE(g_counting.live.passes, 99u);
  const std::string log = read_file(dir / "corvane.log");
  EXPECT_NE(log.find("state: the machine 'counting' keeps no save states"), std::string::npos) << log;
}

// Backspace held in the window: the machine does not run, the states of the passes before come
// back one by one at the pace they were played, each picture shown; released, the game plays on.
TEST(StateKeys, BackspaceStepsBackAndPlaysOnWhenReleased) {
  const std::filesystem::path dir = fresh_dir(test_name());
  set_exe_dir((dir.generic_string() + "/").c_str());
  g_options = run_options{};
  g_settings = platform_settings{};
  headless() = headless_state{};
  g_counting = counting_machine{};
  g_chosen = &with_states;
  headless().quit_after_pumps = 400;
  headless().rewind_keys = true;
  uint32_t held_at = 0, released_at = 0;
  int runs_when_held = 0, runs_while_held = 0;
  double held_ms = 0, released_ms = 0;
  headless().on_pump = [&] {
    const int p = headless().pumps;
    if (p == 200) {
      held_at = g_counting.live.passes;
      held_ms = plat_clock_ms();
      runs_when_held = g_counting.runs;
      headless().rewind_held = true;
    }
    if (p == 330) {
      released_at = g_counting.live.passes;
      released_ms = plat_clock_ms();
      runs_while_held = g_counting.runs - runs_when_held;
      headless().rewind_held = false;
    }
  };
  std::string args[] = {"VantorrCorvaneArcadeRE", "--no-nvram"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  ASSERT_EQ(shell_main(static_cast<int>(argv.size()), argv.data(), shell_hooks{choose, nullptr}), 0);
  EXPECT_EQ(runs_while_held, 0);
  EXPECT_LT(released_at, held_at);
  // A step per 2 passes of 1/60 s, the first at once: as many as the time held allows, each shown.
  const double most_steps = (released_ms - held_ms) / (2 * 1000.0 / 60) + 1;
  EXPECT_GE(held_at - released_at, 2u * 2u);
  EXPECT_LE(held_at - released_at, 2.0 * most_steps);
  EXPECT_EQ(g_counting.pictures_shown, static_cast<int>(g_counting.loaded.size()));
  EXPECT_GT(g_counting.live.passes, released_at);  // played on
  const std::string log = read_file(dir / "corvane.log");
  EXPECT_NE(log.find("rewind: from pass " + std::to_string(held_at) + " back to pass " + std::to_string(released_at)),
            std::string::npos)
      << log;
}

// F9 starts a recording into the first free inp/<game>NNNN.inp, with the state of that moment,
// and F9 again stops it and writes the file; the title says RECORDING meanwhile.
TEST(StateKeys, F9RecordsIntoTheFirstFreeFile) {
  const std::filesystem::path dir = fresh_dir(test_name());
  std::filesystem::create_directories(dir / "inp");
  std::ofstream(dir / "inp" / "corvane0001.inp") << "taken";
  set_exe_dir((dir.generic_string() + "/").c_str());
  g_options = run_options{};
  g_settings = platform_settings{};
  headless() = headless_state{};
  g_counting = counting_machine{};
  g_chosen = &with_states;
  headless().quit_after_pumps = 1300;
  uint32_t started = 0, stopped = 0;
  std::string title_while_recording;
  headless().on_pump = [&] {
    const int p = headless().pumps;
    if (p == 20) headless().state = {state_key::record, 1}, started = g_counting.live.passes;
    if (p == 1250) title_while_recording = headless().title;
    if (p == 1260) headless().state = {state_key::record, 1}, stopped = g_counting.live.passes;
  };
  std::string args[] = {"VantorrCorvaneArcadeRE", "--no-nvram"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  ASSERT_EQ(shell_main(static_cast<int>(argv.size()), argv.data(), shell_hooks{choose, nullptr}), 0);
  const std::filesystem::path file = dir / "inp" / "corvane0002.inp";
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::string text = read_file(file);
  recording r;
  std::string why;
  ASSERT_TRUE(decode_recording(std::vector<uint8_t>(text.begin(), text.end()), r, why)) << why;
  EXPECT_FALSE(r.state.empty());  // it began mid-run
  EXPECT_EQ(r.first_pass, started + 1);  // the key is taken after the run call of its loop pass
  EXPECT_EQ(r.final_pass, stopped + 1);
  EXPECT_EQ(r.controls.size(), stopped - started);
  EXPECT_FALSE(r.checksums.empty());
  EXPECT_EQ(g_counting.input, nullptr);  // live input again
  EXPECT_NE(title_while_recording.find(" - RECORDING"), std::string::npos) << title_while_recording;
  const std::string log = read_file(dir / "corvane.log");
  EXPECT_NE(log.find("recording into " + (dir / "inp" / "corvane0002.inp").generic_string()), std::string::npos) << log;
}

}  // namespace

// A paced, shown run keeps its history (a state every other pass) only where the player has the
// key to step back with; without it the machine's state is never taken.
TEST(StateKeys, HistoryIsKeptOnlyWhereTheKeyIs) {
  for (const bool keys : {false, true}) {
    SCOPED_TRACE(keys ? "with the key" : "without the key");
    const std::filesystem::path dir = fresh_dir(test_name() + (keys ? "_keys" : "_none"));
    set_exe_dir((dir.generic_string() + "/").c_str());
    g_options = run_options{};
    g_settings = platform_settings{};
    headless() = headless_state{};
    g_counting = counting_machine{};
    g_chosen = &with_states;
    headless().quit_after_pumps = 40;
    headless().rewind_keys = keys;
    std::string args[] = {"VantorrCorvaneArcadeRE", "--no-nvram"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ASSERT_EQ(shell_main(static_cast<int>(argv.size()), argv.data(), shell_hooks{choose, nullptr}), 0);
    ASSERT_GE(g_counting.runs, 20);
    if (keys) EXPECT_GE(g_counting.saves, g_counting.runs / 2);
    else EXPECT_EQ(g_counting.saves, 0);
  }
}

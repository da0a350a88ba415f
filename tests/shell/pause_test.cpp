// The player's pause in the run loop, on the headless platform with a machine paced as the real
// ones are: no run calls while paused, and after a pause the machine carries on from where it
// stopped instead of running the paused time in one burst.
#include <cstring>
#include <string>
#include <vector>

#include "base/paths.h"
#include "machine/board/pacing.h"
#include "platform/headless/headless.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "shell/settings.h"
#include "shell/shell_main.h"
#include "support/test_util.h"

namespace {

constexpr double cycles_per_ms = 1512.0;

struct run_call {
  double wall_ms;
  uint64_t cycles;  // after the call
  bool paused;      // what the platform said at the call
};

struct paced_machine {
  pacing pace;
  machine_stats live{};
  std::vector<run_call> calls;
};
paced_machine g_paced;

const char* paced_name() { return "paced"; }
int paced_start(const machine_config&) { return 0; }
const char* paced_error() { return ""; }
void paced_stats(machine_stats& out) { out = g_paced.live; }
void paced_run(double now_ms) {
  uint64_t target = 0;
  if (pacing_target(g_paced.pace, false, now_ms, g_paced.live.cycles, target)) {
    g_paced.live.cycles = target;
    ++g_paced.live.passes;
  }
  g_paced.calls.push_back({plat_clock_ms(), g_paced.live.cycles, plat_paused()});
}
void paced_stop() {}
const machine_api paced_api{paced_name, paced_start, paced_error, paced_stats, paced_run, paced_stop, nullptr, nullptr, nullptr, nullptr, nullptr};
const machine_api* choose_paced(bool) { return &paced_api; }

// Pause windows in milliseconds after the first message pump.
struct pause_window {
  double from, to;
};

TEST(PlayerPause, HoldsTheMachineAndResumesWithoutABurst) {
  const std::filesystem::path dir = fresh_dir(test_name());
  set_exe_dir((dir.generic_string() + "/").c_str());
  g_options = run_options{};
  g_settings = platform_settings{};
  headless() = headless_state{};
  g_paced = paced_machine{};
  // The first pause is shorter than the pacing's stall limit (100 ms), so a loop that only
  // stopped calling the machine would see the machine race through it afterwards.
  const pause_window pauses[] = {{100, 180}, {300, 600}};
  double first_pump = 0;
  std::string title_while_paused;
  headless().on_pump = [&] {
    const double now = plat_clock_ms();
    if (first_pump == 0) first_pump = now;
    const double t = now - first_pump;
    bool paused = false;
    for (const pause_window& p : pauses) paused = paused || (t >= p.from && t < p.to);
    if (headless().paused && paused && t > 350) title_while_paused = headless().title;
    headless().paused = paused;
  };
  std::string quit_after = "800";
  std::vector<char*> argv;
  std::string args[] = {"VantorrCorvaneArcadeRE", "--no-nvram", "--quit-after-ms", quit_after};
  for (auto& a : args) argv.push_back(a.data());
  ASSERT_EQ(shell_main(static_cast<int>(argv.size()), argv.data(), shell_hooks{choose_paced, nullptr}), 0);

  const std::vector<run_call>& calls = g_paced.calls;
  ASSERT_GT(calls.size(), 20u);
  for (const run_call& c : calls) EXPECT_FALSE(c.paused) << "a run call during a pause at " << c.wall_ms - first_pump;
  // Each pause: the wall clock moves on while the cycle count stands still, and the first call
  // after it runs about one loop pass of cycles, not the paused time.
  for (const pause_window& p : pauses) {
    size_t after = 0;
    while (after < calls.size() && calls[after].wall_ms - first_pump < p.to) ++after;
    ASSERT_GT(after, 0u);
    ASSERT_LT(after, calls.size());
    const run_call& before = calls[after - 1];
    EXPECT_GE(calls[after].wall_ms - before.wall_ms, p.to - p.from - 20.0);
    EXPECT_LT(static_cast<double>(calls[after].cycles - before.cycles), 40.0 * cycles_per_ms)
        << "pause " << p.from << "-" << p.to;
  }
  // Over the whole run the machine ran the unpaused time only.
  const double unpaused_ms = 800.0 - (80.0 + 300.0);
  EXPECT_LT(static_cast<double>(calls.back().cycles), (unpaused_ms + 40.0) * cycles_per_ms);
  EXPECT_GT(static_cast<double>(calls.back().cycles), (unpaused_ms - 150.0) * cycles_per_ms);

  EXPECT_EQ(title_while_paused, "Corvane - PAUSED (P or Pause: resume)");
  EXPECT_EQ(headless().title, "Corvane");  // resumed, and no second of statistics since
  const std::string log = read_file(dir / "corvane.log");
  size_t paused_lines = 0, resumed_lines = 0;
  for (size_t at = 0; (at = log.find(" follow_pause: paused\n", at)) != std::string::npos; ++at) ++paused_lines;
  for (size_t at = 0; (at = log.find(" follow_pause: resumed after ", at)) != std::string::npos; ++at) ++resumed_lines;
  EXPECT_EQ(paused_lines, 2u) << log;
  EXPECT_EQ(resumed_lines, 2u) << log;
}

}  // namespace

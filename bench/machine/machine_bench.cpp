// The 1983 machine on the demo ROM set, unpaced and without a display: emulated seconds per
// wall second over whole turbo runs (one IRQ period per run call, as the shell's turbo loop).
#include <benchmark/benchmark.h>

#include <string>

#include "program.h"
#include "shell/headless.h"
#include "shell/options.h"
#include "shell/settings.h"

namespace {

void BM_DemoTurbo(benchmark::State& state) {
  g_options.turbo = true;
  g_options.hidden = true;
  g_options.no_nvram = true;
  g_settings = platform_settings{};
  if (!ring_init(headless().ring)) {
    state.SkipWithError("no memory for the picture ring");
    return;
  }
  const std::string romdir = std::string(CORVANE_BINARY_DIR) + "/bin/roms";
  machine_config config;
  config.romdir = romdir.c_str();
  config.turbo = 1;
  const machine_api* m = native_machine(corvane_program());
  if (m->start(config) != 0) {
    state.SkipWithError(m->error());
    return;
  }
  const int calls = static_cast<int>(state.range(0));
  machine_stats before{}, after{};
  m->stats(before);
  for (auto _ : state)
    for (int i = 0; i < calls; ++i) m->run(0);
  m->stats(after);
  const double emulated = static_cast<double>(after.cycles - before.cycles) / 1.512e6;
  state.counters["emulated_s_per_wall_s"] = benchmark::Counter(emulated, benchmark::Counter::kIsRate);
  state.counters["passes_per_wall_s"] = benchmark::Counter(after.passes - before.passes, benchmark::Counter::kIsRate);
}
// 246 calls = one emulated second.
BENCHMARK(BM_DemoTurbo)->Arg(246)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

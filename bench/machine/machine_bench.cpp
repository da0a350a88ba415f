// Both games unpaced and without a display, on every engine: the 1983 demo set on its recompiled
// code and on the interpreted cores, and the sequel demo set on the interpreted cores. Emulated
// seconds per wall second over whole turbo runs (one IRQ period per run call, as the shell's
// turbo loop makes them).
#include <benchmark/benchmark.h>

#include <string>

#include "machine/corvane/interpreted_machine.h"
#include "machine/drevanth/drv_machine.h"
#include "platform/headless/headless.h"
#include "program.h"
#include "shell/options.h"
#include "shell/settings.h"

extern const char drv_rom_table_text[];

namespace {

void run_turbo(benchmark::State& state, const machine_api* m) {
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

void BM_DemoTurbo(benchmark::State& state) { run_turbo(state, recompiled_machine(corvane_program())); }

void BM_CorvaneInterpretedTurbo(benchmark::State& state) {
  run_turbo(state, corvane_interp_machine({corvane_program().rom_table_text, 0x602F}));
}

void BM_DrvTurbo(benchmark::State& state) { run_turbo(state, drv_machine(drv_rom_table_text)); }

// 246 calls = one emulated second.
BENCHMARK(BM_DemoTurbo)->Arg(246)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorvaneInterpretedTurbo)->Arg(246)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrvTurbo)->Arg(246)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

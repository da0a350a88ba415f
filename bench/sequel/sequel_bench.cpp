// Turbo runs of the machines on interpreted 6809 cores: emulated seconds per wall second over
// whole run calls (one IRQ period each, as the shell's turbo loop makes them).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "machine/sequel/interp_machine.h"
#include "shell/headless.h"
#include "shell/options.h"
#include "shell/settings.h"

namespace {

// Kept at namespace scope because the machine configuration takes a bare pointer to its
// characters, which stays valid after run_turbo returns.
const std::string rom_dir = std::string(CORVANE_BINARY_DIR) + "/bin/roms";

// A file that cannot be opened yields an empty string, which BM_DrvTurbo tests for.
std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Options, settings and the picture ring are set up before the machine starts; a failure in either
// of the last two steps skips the benchmark with a message.
void run_turbo(benchmark::State& state, const machine_api* m) {
  g_options.turbo = true;
  g_options.hidden = true;
  g_options.no_nvram = true;
  g_settings = platform_settings{};
  if (!ring_init(headless().ring)) {
    state.SkipWithError("no memory for the picture ring");
    return;
  }
  machine_config config;
  config.romdir = rom_dir.c_str();
  config.turbo = 1;
  if (m->start(config) != 0) {
    state.SkipWithError(m->error());
    return;
  }
  const int calls = static_cast<int>(state.range(0));
  machine_stats before{}, after{};
  // Counters are read on both sides of the timed loop, so work done during start is left out of
  // the rates.
  m->stats(before);
  for (auto _ : state)
    for (int i = 0; i < calls; ++i) m->run(0);
  m->stats(after);
  // With an IRQ period of 6144 cycles, 246 calls make 1511424 cycles, or about 0.9996 emulated
  // seconds.
  const double emulated = static_cast<double>(after.cycles - before.cycles) / 1.512e6;
  state.counters["emulated_s_per_wall_s"] = benchmark::Counter(emulated, benchmark::Counter::kIsRate);
  state.counters["pictures_per_wall_s"] =
      benchmark::Counter(after.pictures - before.pictures, benchmark::Counter::kIsRate);
}

void BM_CorvaneInterpretedTurbo(benchmark::State& state) {
  // Static, so repeated calls by the benchmark library read the file once and the pointer passed
  // on outlives this call.
  static const std::string table = read_text(std::string(CORVANE_BINARY_DIR) + "/demo/corvane/corvane-demo-romset.txt");
  run_turbo(state, corvane_interp_machine({table.c_str(), 0x602F}));
}

void BM_DrvTurbo(benchmark::State& state) {
  static const std::string table = read_text(std::string(CORVANE_BINARY_DIR) + "/demo/drv/drv-demo-romset.txt");
  if (!std::filesystem::exists(rom_dir + "/drv.zip") || table.empty()) {
    state.SkipWithError("no sequel demo set in this build (bin/roms/drv.zip)");
    return;
  }
  run_turbo(state, drv_machine(table.c_str()));
}

// 246 calls = one emulated second.
BENCHMARK(BM_CorvaneInterpretedTurbo)->Arg(246)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrvTurbo)->Arg(246)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

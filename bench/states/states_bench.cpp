// Save states of the machines on the interpreted cores: the time to take a state (the machine's
// bytes, without the file) and to load one back (into a copy, then swapped in), after a few
// seconds of play so the vector list and the rings are filled; and the size of a state.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "machine/corvane/interpreted_machine.h"
#include "machine/drevanth/drv_machine.h"
#include "platform/headless/headless.h"
#include "program.h"
#include "shell/options.h"
#include "shell/settings.h"

extern const char drv_rom_table_text[];

namespace {

// Starts m and runs it three emulated seconds. False (with the reason given to state) on failure.
bool start_and_play(benchmark::State& state, const machine_api* m) {
  g_options.turbo = true;
  g_options.hidden = true;
  g_options.no_nvram = true;
  g_settings = platform_settings{};
  if (!ring_init(headless().ring)) {
    state.SkipWithError("no memory for the picture ring");
    return false;
  }
  static const std::string romdir = std::string(CORVANE_BINARY_DIR) + "/bin/roms";
  machine_config config;
  config.romdir = romdir.c_str();
  config.turbo = 1;
  if (m->start(config) != 0) {
    state.SkipWithError(m->error());
    return false;
  }
  for (int i = 0; i < 3 * 246; ++i) m->run(0);
  return true;
}

void save(benchmark::State& state, const machine_api* m) {
  if (!start_and_play(state, m)) return;
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    bytes.clear();
    m->save_state(bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["state_bytes"] = static_cast<double>(bytes.size());
  m->stop();
}

void load(benchmark::State& state, const machine_api* m) {
  if (!start_and_play(state, m)) return;
  std::vector<uint8_t> bytes;
  m->save_state(bytes);
  char error[machine_error_size];
  for (auto _ : state)
    if (m->load_state(bytes.data(), bytes.size(), error, sizeof error) != 0) state.SkipWithError(error);
  m->stop();
}

const machine_api* corvane() { return corvane_interp_machine({corvane_program().rom_table_text, 0x602F}); }

void BM_CorvaneStateSave(benchmark::State& s) { save(s, corvane()); }
void BM_CorvaneStateLoad(benchmark::State& s) { load(s, corvane()); }
void BM_DrvStateSave(benchmark::State& s) { save(s, drv_machine(drv_rom_table_text)); }
void BM_DrvStateLoad(benchmark::State& s) { load(s, drv_machine(drv_rom_table_text)); }

BENCHMARK(BM_CorvaneStateSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CorvaneStateLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrvStateSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrvStateLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

// Save states of the machines on the interpreted cores: the time to take a state (the machine's
// bytes, without the file) and to load one back (into a copy, then swapped in), after a few
// seconds of play so the vector list and the rings are filled; the size of a state; and what the
// rewind history costs a second of play and takes per second of history.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "machine/corvane/interpreted_machine.h"
#include "machine/drevanth/drv_machine.h"
#include "platform/headless/headless.h"
#include "program.h"
#include "shell/options.h"
#include "shell/rewind.h"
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

// One emulated second per iteration, the rewind history taken after every run call as the shell
// takes it (a state every two passes), against the same second without: the cost per second of
// play, and the history's bytes per emulated second.
void rewind_second(benchmark::State& state, const machine_api* m, bool history) {
  if (!start_and_play(state, m)) return;
  rewind_buffer r;
  r.limit = size_t{1} << 30;
  machine_stats before{}, now{};
  m->stats(before);
  for (auto _ : state) {
    for (int i = 0; i < 246; ++i) {
      m->run(0);
      if (history) {
        m->stats(now);
        rewind_capture(r, *m, now);
      }
    }
  }
  m->stats(now);
  const double seconds = static_cast<double>(now.cycles - before.cycles) / 1.512e6;
  state.counters["emulated_s_per_wall_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
  if (history && rewind_history_seconds(r) > 0)
    state.counters["history_bytes_per_s"] = static_cast<double>(r.bytes) / rewind_history_seconds(r);
  m->stop();
}

const machine_api* corvane() { return corvane_interp_machine({corvane_program().rom_table_text, 0x602F}); }

void BM_CorvaneStateSave(benchmark::State& s) { save(s, corvane()); }
void BM_CorvaneStateLoad(benchmark::State& s) { load(s, corvane()); }
void BM_DrvStateSave(benchmark::State& s) { save(s, drv_machine(drv_rom_table_text)); }
void BM_DrvStateLoad(benchmark::State& s) { load(s, drv_machine(drv_rom_table_text)); }

void BM_DrvPlay(benchmark::State& s) { rewind_second(s, drv_machine(drv_rom_table_text), false); }
void BM_DrvPlayWithRewind(benchmark::State& s) { rewind_second(s, drv_machine(drv_rom_table_text), true); }
void BM_CorvanePlay(benchmark::State& s) { rewind_second(s, corvane(), false); }
void BM_CorvanePlayWithRewind(benchmark::State& s) { rewind_second(s, corvane(), true); }

BENCHMARK(BM_DrvPlay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrvPlayWithRewind)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorvanePlay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorvanePlayWithRewind)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorvaneStateSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CorvaneStateLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrvStateSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrvStateLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

// Recordings: what recording costs a run (the 1983 game on each engine, one emulated second per
// iteration, with and without the recording's pass hooks), and the size of an hour of play as a
// file (a player who steers every few passes and fires in bursts, encoded as the recorder does).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "machine/corvane/interpreted_machine.h"
#include "platform/headless/headless.h"
#include "program.h"
#include "shell/options.h"
#include "shell/recording_session.h"
#include "shell/settings.h"

namespace {

void run_second(benchmark::State& state, const machine_api* m, bool recorded) {
  g_options.turbo = true;
  g_options.hidden = true;
  g_options.no_nvram = true;
  g_settings = platform_settings{};
  if (!ring_init(headless().ring)) {
    state.SkipWithError("no memory for the picture ring");
    return;
  }
  static const std::string romdir = std::string(CORVANE_BINARY_DIR) + "/bin/roms";
  machine_config config;
  config.romdir = romdir.c_str();
  config.turbo = 1;
  if (m->start(config) != 0) {
    state.SkipWithError(m->error());
    return;
  }
  // What the recorder does at each pass: the live snapshot kept, every 60th pass a checksum.
  recording r;
  const pass_input hooks{[](void* c, uint32_t, control_state& out) {
                           plat_poll_input(out);
                           static_cast<recording*>(c)->controls.push_back(out);
                         },
                         [](void* c, uint32_t pass, uint32_t crc) {
                           static_cast<recording*>(c)->checksums.push_back({pass, crc});
                         },
                         &r};
  if (recorded) m->set_input(&hooks);
  machine_stats before{}, after{};
  m->stats(before);
  for (auto _ : state)
    for (int i = 0; i < 246; ++i) m->run(0);
  m->stats(after);
  m->set_input(nullptr);
  m->stop();
  const double emulated = static_cast<double>(after.cycles - before.cycles) / 1.512e6;
  state.counters["emulated_s_per_wall_s"] = benchmark::Counter(emulated, benchmark::Counter::kIsRate);
}

const machine_api* interpreted() { return corvane_interp_machine({corvane_program().rom_table_text, 0x602F}); }

void BM_RecompiledPlain(benchmark::State& s) { run_second(s, recompiled_machine(corvane_program()), false); }
void BM_RecompiledRecorded(benchmark::State& s) { run_second(s, recompiled_machine(corvane_program()), true); }
void BM_InterpretedPlain(benchmark::State& s) { run_second(s, interpreted(), false); }
void BM_InterpretedRecorded(benchmark::State& s) { run_second(s, interpreted(), true); }

// One hour at 60 passes a second: the yoke moves for a few passes every half second, the right
// trigger fires in bursts, a coin now and then.
void BM_HourOfPlaySize(benchmark::State& state) {
  recording r;
  r.game = "corvane";
  r.sizes = {65536, 8192, 65536, 4096, 256};
  r.crcs = {1, 2, 3, 4, 5};
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  control_state c{0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (uint32_t pass = 1; pass <= 216000; ++pass) {
    if (pass % 30 < 6) c.yaw = static_cast<uint8_t>(0x40 + (next() >> 24) / 2);
    else c.yaw = 0x80;
    if (pass % 30 < 3) c.pitch = static_cast<uint8_t>(0x60 + (next() >> 26));
    else c.pitch = 0x80;
    c.firer = pass % 20 < 4;
    c.coinl = pass % 36000 < 4;
    r.controls.push_back(c);
    if (pass % checksum_period == 0) r.checksums.push_back({pass, next()});
  }
  r.ended = true;
  r.final_pass = 216000;
  size_t bytes = 0;
  for (auto _ : state) bytes = encode_recording(r).size();
  state.counters["bytes_per_hour"] = static_cast<double>(bytes);
}

BENCHMARK(BM_RecompiledPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecompiledRecorded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InterpretedPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InterpretedRecorded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HourOfPlaySize)->Unit(benchmark::kMillisecond);

}  // namespace

// Four POKEYs at 1.512 MHz under music-driver traffic: every 1/240 s each chip gets new AUDF and
// AUDC values on all four channels (tones at the 64 kHz clock, one noise channel, one chip
// with joined and machine-clocked channels), then runs to the next update and is drained.
// A second case plays the traffic of a sound CPU: one register write every few hundred cycles,
// each preceded by a catch-up of all four chips as the board glue does, with notes, envelopes
// and silent rests on every channel. A third leaves the chips idle at AUDF 0 and AUDC 0, as a
// sound program does between tunes. The counter "realtime" is emulated seconds per wall second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "machine/chips/pokey/pokey.h"

namespace {

constexpr uint32_t clock_hz = 1512000;
constexpr uint32_t update_cycles = clock_hz / 240;

struct four_chips {
  pokey_state chip[4];
  uint32_t step = 0;
};

void start(four_chips& f) {
  for (int i = 0; i < 4; ++i) {
    pokey_init(f.chip[i], clock_hz, 44100);
    pokey_set_output_filter(f.chip[i], 20.0, 1.0);
    pokey_write(f.chip[i], 15, 0x00);
    pokey_write(f.chip[i], 15, 0x03);
    pokey_write(f.chip[i], 8, i == 3 ? 0x50 : 0x00);
  }
}

// One driver update: a slow melody per channel, a decaying envelope, noise on channel 4.
void update(four_chips& f) {
  const uint32_t n = f.step++;
  for (int i = 0; i < 4; ++i) {
    pokey_state& s = f.chip[i];
    for (int c = 0; c < 4; ++c) {
      const uint32_t note = (n / 24 + c * 5 + i * 3) % 32;
      pokey_write(s, c * 2, static_cast<uint8_t>(40 + note * 6));
      const uint8_t volume = static_cast<uint8_t>(15 - (n % 24) * 15 / 24);
      const uint8_t dist = c == 3 ? 0x80 : 0xA0;
      pokey_write(s, c * 2 + 1, static_cast<uint8_t>(dist | volume));
    }
  }
}

template <void (*Run)(pokey_state&, uint64_t)>
void run_second(four_chips& f, std::vector<int16_t>& buf) {
  for (uint32_t u = 0; u < 240; ++u) {
    update(f);
    for (pokey_state& s : f.chip) {
      Run(s, update_cycles);
      benchmark::DoNotOptimize(pokey_read_samples(s, buf.data(), pokey_ring_size));
    }
  }
}

template <void (*Run)(pokey_state&, uint64_t)>
void BM_FourPokeysMusic(benchmark::State& state) {
  four_chips f;
  start(f);
  std::vector<int16_t> buf(pokey_ring_size);
  double seconds = 0;
  for (auto _ : state) {
    run_second<Run>(f, buf);
    seconds += 1.0;
  }
  state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
  uint64_t bulk = 0, all = 0;
  for (const pokey_state& s : f.chip) {
    bulk += s.bulk_cycles;
    all += s.cycle;
  }
  state.counters["bulk_share"] = all ? double(bulk) / double(all) : 0.0;
}

void BM_FourPokeysMusicBulk(benchmark::State& state) { BM_FourPokeysMusic<pokey_run>(state); }
void BM_FourPokeysMusicStepwise(benchmark::State& state) { BM_FourPokeysMusic<pokey_run_stepwise>(state); }

// One sound-CPU driver: each write catches the four chips up, then writes one register. A
// channel plays a note for 32 envelope steps (volume 15 down to 0, then a silent rest) with
// pure tones on channels 1-3 of each chip and noise on channel 4; chip 1 runs at 15 kHz, chip 3
// with channels 3+4 joined at the machine clock.
void BM_FourPokeysDriver(benchmark::State& state) {
  pokey_state chips[4];
  for (int i = 0; i < 4; ++i) {
    pokey_init(chips[i], clock_hz, 44100);
    pokey_set_output_filter(chips[i], 20.0, 1.0);
    pokey_write(chips[i], 15, 0x03);
    pokey_write(chips[i], 8, i == 1 ? 0x01 : i == 3 ? 0x28 : 0x00);
  }
  std::vector<int16_t> buf(pokey_ring_size);
  uint64_t time = 0, cycle = 0;
  uint32_t w = 0;
  double seconds = 0;
  for (auto _ : state) {
    const uint64_t end = cycle + clock_hz;
    while (cycle < end) {
      cycle += 180 + (w * 97) % 240;  // one write every 180-419 cycles
      pokey_catch_up(chips, 4, time, cycle);
      const uint32_t chip = w % 4, c = (w / 4) % 4, step = (w / 16) % 32;
      const uint32_t note = (w / 512 + c * 7 + chip * 3) % 24;
      pokey_state& s = chips[chip];
      if ((w / 64) % 2 == 0) {
        pokey_write(s, c * 2, static_cast<uint8_t>(30 + note * 9));
      } else {
        const uint8_t volume = static_cast<uint8_t>(step < 16 ? 15 - step : 0);
        pokey_write(s, c * 2 + 1, static_cast<uint8_t>((c == 3 ? 0x80 : 0xA0) | volume));
      }
      ++w;
      if (pokey_samples_available(chips[0]) >= pokey_ring_size / 2)
        for (pokey_state& p : chips) benchmark::DoNotOptimize(pokey_read_samples(p, buf.data(), pokey_ring_size));
    }
    seconds += 1.0;
  }
  state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

// Four chips left idle between tunes: AUDF 0 and AUDC 0 on every channel, running.
void BM_FourPokeysIdle(benchmark::State& state) {
  pokey_state chips[4];
  for (pokey_state& s : chips) {
    pokey_init(s, clock_hz, 44100);
    pokey_set_output_filter(s, 20.0, 1.0);
    pokey_write(s, 15, 0x03);
  }
  std::vector<int16_t> buf(pokey_ring_size);
  uint64_t time = 0;
  double seconds = 0;
  for (auto _ : state) {
    for (int i = 0; i < 60; ++i) {
      pokey_catch_up(chips, 4, time, time + clock_hz / 60);
      for (pokey_state& p : chips) benchmark::DoNotOptimize(pokey_read_samples(p, buf.data(), pokey_ring_size));
    }
    seconds += 1.0;
  }
  state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FourPokeysDriver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourPokeysIdle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourPokeysMusicBulk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourPokeysMusicStepwise)->Unit(benchmark::kMillisecond);

}  // namespace

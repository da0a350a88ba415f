// The whole sound side of one machine for one emulated second: four POKEYs with music-driver
// traffic, the speech chip pulled every 189 cycles into the speech ring, and the mix of every
// 1/60 s slice into a sink that only counts. "realtime" is emulated seconds per wall second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "machine/board/machine_audio.h"
#include "machine/chips/pokey/pokey.h"
#include "machine/chips/speech/speech.h"

namespace {

constexpr uint32_t clock_hz = 1512000;

void count_samples(void* ctx, const int16_t*, int n) { *static_cast<uint64_t*>(ctx) += static_cast<uint64_t>(n); }

void BM_MachineAudioSecond(benchmark::State& state) {
  static pokey_state chips[4];
  static machine_audio mix;
  static speech_state speech;
  for (pokey_state& c : chips) {
    pokey_init(c, clock_hz, 44100);
    pokey_set_output_filter(c, 20.0, 1.0);
    pokey_write(c, 15, 0x03);
  }
  audio_machine_init(mix, 100, 100);
  speech_reset(speech);
  speech_write(speech, 0x60);
  uint64_t pushed = 0;
  const audio_sink sink{&count_samples, nullptr, &pushed};
  uint64_t pokey_time = 0, cycle = 0, next_speech = 189;
  uint32_t update = 0, byte = 0;
  double seconds = 0;
  for (auto _ : state) {
    for (int slice = 0; slice < 60; ++slice) {
      const uint64_t slice_end = cycle + clock_hz / 60;
      for (; cycle < slice_end; cycle += clock_hz / 240) {  // driver updates at 240 Hz
        pokey_catch_up(chips, 4, pokey_time, cycle);
        ++update;
        for (int i = 0; i < 4; ++i)
          for (int c = 0; c < 4; ++c) {
            pokey_write(chips[i], c * 2, static_cast<uint8_t>(40 + ((update / 24 + c * 5 + i * 3) % 32) * 6));
            pokey_write(chips[i], c * 2 + 1, static_cast<uint8_t>((c == 3 ? 0x80 : 0xA0) | (15 - update % 16)));
          }
        for (; next_speech <= cycle; next_speech += 189) {
          while (speech_ready(speech)) speech_write(speech, static_cast<uint8_t>(0x5A ^ (byte++ * 37)));
          int16_t v;
          speech_generate(speech, &v, 1);
          audio_push_speech(mix, v, next_speech - 189);
        }
        audio_speech_known(mix, next_speech - 189);
      }
      audio_mix_pending(mix, chips, pokey_time, cycle, sink);
    }
    seconds += 1.0;
  }
  state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
  state.counters["samples_per_s"] = seconds > 0 ? double(pushed) / seconds : 0;
}

BENCHMARK(BM_MachineAudioSecond)->Unit(benchmark::kMillisecond);

}  // namespace

// The speech chip speaking voiced frames continuously, one sample per call as the board asks.
// "realtime" is emulated seconds (8000 samples) per wall second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "machine/chips/speech/speech.h"

namespace {

// One voiced frame (50 bits) then repeats of alternating pitch, packed LSB-first.
std::vector<uint8_t> voiced_stream() {
  std::vector<uint8_t> bytes;
  int used = 0;
  auto put = [&](int value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() = static_cast<uint8_t>(bytes.back() | (1u << (used % 8)));
      ++used;
    }
  };
  const int k[10] = {18, 20, 9, 10, 8, 7, 8, 4, 4, 3};
  const int kbits[10] = {5, 5, 4, 4, 4, 4, 4, 3, 3, 3};
  for (int f = 0; f < 64; ++f) {
    put(10 + f % 4, 4);
    put(0, 1);
    put(20 + f % 9, 6);
    for (int i = 0; i < 10; ++i) put((k[i] + f) & ((1 << kbits[i]) - 1), kbits[i]);
  }
  return bytes;
}

void BM_SpeechVoiced(benchmark::State& state) {
  const std::vector<uint8_t> data = voiced_stream();
  speech_state s;
  speech_reset(s);
  speech_write(s, 0x60);
  size_t next = 0;
  uint64_t samples = 0;
  for (auto _ : state) {
    for (int i = 0; i < 8000; ++i) {
      while (speech_ready(s)) {
        speech_write(s, data[next]);
        next = (next + 1) % data.size();
      }
      int16_t v;
      speech_generate(s, &v, 1);
      benchmark::DoNotOptimize(v);
    }
    samples += 8000;
  }
  state.counters["realtime"] = benchmark::Counter(double(samples) / 8000.0, benchmark::Counter::kIsRate);
  state.counters["speaking"] = s.speaking ? 1 : 0;
}

BENCHMARK(BM_SpeechVoiced)->Unit(benchmark::kMicrosecond);

}  // namespace

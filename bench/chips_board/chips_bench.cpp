// Board chip speed: vector generator steps and mathbox microinstructions per second.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "machine/chips/mathbox/mathbox.h"
#include "machine/chips/vector/avg.h"

namespace {

std::vector<uint8_t> read_binary(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct writer {
  std::vector<uint8_t>& m;
  uint32_t at = 0;
  void word(uint16_t w) {
    m[at & 0x3FFF] = static_cast<uint8_t>(w >> 8);
    m[(at + 1) & 0x3FFF] = static_cast<uint8_t>(w);
    at += 2;
  }
  void vctr(int dx, int dy, int z) {
    word(static_cast<uint16_t>(dy & 0x1FFF));
    word(static_cast<uint16_t>(((z & 7) << 13) | (dx & 0x1FFF)));
  }
  void svec(int dx, int dy, int z) {
    word(static_cast<uint16_t>(0x4000 | ((dy & 0x1F) << 8) | ((z & 7) << 5) | (dx & 0x1F)));
  }
};

// A busy picture that never halts: 200 objects, each centring, setting colour and scale, drawing
// eight long vectors and calling a shared shape of short vectors; then a jump back to the top.
void build_busy_list(std::vector<uint8_t>& memory) {
  writer w{memory};
  const uint32_t shape = 0x3000;
  for (int obj = 0; obj < 200; ++obj) {
    w.word(0x8000);                                                         // CNTR
    w.word(static_cast<uint16_t>(0x6000 | ((obj % 7 + 1) << 8) | 200));     // STAT
    w.word(static_cast<uint16_t>(0x7000 | ((obj % 3) << 8) | (obj % 64)));  // SCAL
    w.vctr(obj * 3 - 300, 150 - obj, 0);
    for (int i = 0; i < 8; ++i) w.vctr((i & 1 ? 1 : -1) * (40 + 13 * i), (i & 2 ? 1 : -1) * (25 + 7 * i), 5);
    w.word(static_cast<uint16_t>(0xA000 | (shape >> 1)));  // JSR shape
  }
  w.word(0xE000);  // JMP 0
  w.at = shape;
  for (int i = 0; i < 6; ++i) w.svec(i % 2 ? 5 : -5, i % 3 - 1, 7);
  w.word(0xC000);  // RTS
}

// Runs the display list in memory frame after frame: caught up in slices of 64 CPU cycles, a
// go every 25200 CPU cycles.
void run_frames(benchmark::State& state, const std::vector<uint8_t>& prom, const std::vector<uint8_t>& memory) {
  auto s = std::make_unique<avg_state>();
  avg_init(*s, prom.data(), memory.data());
  uint64_t t = 0;
  avg_go(*s, t);
  const uint64_t start_steps = s->steps;
  for (auto _ : state) {
    for (int slice = 0; slice < 25200 / 64; ++slice) {
      t += 64 * 8;
      avg_run(*s, t);
    }
    avg_go(*s, t);
    benchmark::DoNotOptimize(s->list.count);
  }
  const double steps = static_cast<double>(s->steps - start_steps);
  state.counters["steps_per_s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
  // Emulated frames (25200 CPU cycles at 1.512 MHz) per wall second, as a multiple of real time.
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 25200 / 1.512e6, benchmark::Counter::kIsRate);
  state.counters["steps_per_frame"] = steps / static_cast<double>(state.iterations());
}

// A busy display list.
void avg_busy_display(benchmark::State& state) {
  const std::vector<uint8_t> prom = read_binary(CORVANE_AVGPROM_IMAGE);
  if (prom.size() != 256) {
    state.SkipWithError("state PROM image missing");
    return;
  }
  std::vector<uint8_t> memory(16384, 0);
  build_busy_list(memory);
  run_frames(state, prom, memory);
}
BENCHMARK(avg_busy_display);

// The worst case for the step loop: instructions with no beam time (STAT, SCAL, JSR, RTS and
// zero-length short vectors), so the generator takes one step per CPU cycle.
void avg_dense_steps(benchmark::State& state) {
  const std::vector<uint8_t> prom = read_binary(CORVANE_AVGPROM_IMAGE);
  if (prom.size() != 256) {
    state.SkipWithError("state PROM image missing");
    return;
  }
  std::vector<uint8_t> memory(16384, 0);
  writer w{memory};
  const uint32_t sub = 0x2000;
  for (int i = 0; i < 400; ++i) {
    w.word(static_cast<uint16_t>(0x6000 | ((i % 7 + 1) << 8) | (i & 0xFF)));  // STAT
    w.word(static_cast<uint16_t>(0x7000 | ((i % 3) << 8) | (i & 0x3F)));      // SCAL
    w.svec(0, 0, 3);
    w.word(static_cast<uint16_t>(0xA000 | (sub >> 1)));  // JSR
  }
  w.word(0xE000);  // JMP 0
  w.at = sub;
  w.svec(0, 0, 5);
  w.word(0xC000);  // RTS
  run_frames(state, prom, memory);
}
BENCHMARK(avg_dense_steps);

// The demo matrix routine: 30 microinstructions, 9 multiplies per start.
void mathbox_matrix_routine(benchmark::State& state) {
  const std::vector<uint8_t> image = read_binary(CORVANE_MATHBOX_TEST_IMAGE);
  if (image.size() != 4096) {
    state.SkipWithError("mathbox image missing");
    return;
  }
  std::array<uint8_t, 4096> ram{};
  for (size_t i = 0; i < ram.size(); ++i) ram[i] = static_cast<uint8_t>(i * 37);
  auto m = std::make_unique<mathbox_state>();
  mathbox_init(*m, image.data(), ram.data());
  uint64_t t = 0;
  for (auto _ : state) {
    mathbox_write(*m, 1, 0, t);
    mathbox_write(*m, 2, 0x40, t);
    mathbox_write(*m, 0, 0, t);
    t += 500;
    benchmark::DoNotOptimize(ram[12]);
  }
  const double steps = static_cast<double>(m->steps);
  state.counters["microinstructions_per_s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
}
BENCHMARK(mathbox_matrix_routine);

// A long microprogram (a page without a halt, a multiply in every fourth step) to the step limit.
void mathbox_long_program(benchmark::State& state) {
  std::array<uint8_t, 4096> image{};
  for (int i = 0; i < 256; ++i) {
    const uint8_t ctrl = (i % 4 == 3) ? (mb_mac | mb_lda | mb_ldb) : (mb_lac | mb_sta | mb_inc);
    image[i] = ctrl >> 4;
    image[0x400 + i] = ctrl & 0x0F;
    image[0x800 + i] = (i % 2) ? 0x08 : 0x00;  // alternate direct and indirect
    image[0xC00 + i] = static_cast<uint8_t>(i & 0x0F);
  }
  std::array<uint8_t, 4096> ram{};
  auto m = std::make_unique<mathbox_state>();
  mathbox_init(*m, image.data(), ram.data());
  uint64_t t = 0;
  for (auto _ : state) {
    mathbox_write(*m, 0, 0, t);
    t += 1000000;
    benchmark::DoNotOptimize(ram[7]);
  }
  state.counters["microinstructions_per_s"] =
      benchmark::Counter(static_cast<double>(m->steps), benchmark::Counter::kIsRate);
}
BENCHMARK(mathbox_long_program);

}  // namespace

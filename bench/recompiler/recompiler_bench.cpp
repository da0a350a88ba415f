// Emulated 6809 cycles per second of the interpreter and of generated code on rc_loops.asm
// (sort, checksum, multiply table, block copy), both over the main board's memory map. The
// rate is the counter "cycles/s"; generated code is also measured with flag analysis off.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_allflags_loops.h"
#include "bench_analysed_loops.h"
#include "diff_harness.h"

const diff_program diff_programs[] = {
    {"loops", &bench_analysed_loops::routines, bench_analysed_loops::reset_routine, nullptr, LOOPS_IMAGE, "", false},
    {"loops/all-flags", &bench_allflags_loops::routines, bench_allflags_loops::reset_routine, nullptr, LOOPS_IMAGE, "",
     false},
};
const int diff_program_count = 2;

namespace {

constexpr uint64_t limit = 200'000'000;

void report(benchmark::State& state, uint64_t cycles) {
  state.counters["cycles/s"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}

void Interpreter(benchmark::State& state) {
  uint64_t cycles = 0;
  for (auto _ : state) {
    const diff_state s = run_interpreter(diff_programs[0], limit);
    if (!s.ended) state.SkipWithError(s.failure.c_str());
    cycles += s.cycles;
  }
  report(state, cycles);
}

void Recompiled(benchmark::State& state) {
  uint64_t cycles = 0;
  const diff_program& p = diff_programs[state.range(0)];
  diff_check_interval = 6144;  // the machine's IRQ period: a sync at most that often
  for (auto _ : state) {
    const diff_state s = run_recompiled(p, limit);
    if (!s.ended) state.SkipWithError(s.failure.c_str());
    cycles += s.cycles;
  }
  report(state, cycles);
}

}  // namespace

BENCHMARK(Interpreter)->Unit(benchmark::kMillisecond);
BENCHMARK(Recompiled)->Arg(0)->ArgName("all_flags")->Unit(benchmark::kMillisecond);
BENCHMARK(Recompiled)->Arg(1)->ArgName("all_flags")->Unit(benchmark::kMillisecond);

// Interpreter speed on a realistic mix: loops, indexed loads and stores, 16-bit arithmetic,
// calls and returns, pushes and pulls, through the region-list bus. Reports emulated cycles per
// second of host time ("cycles" rate).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "m6809/asm.h"
#include "machine/cpu6809/cpu6809.h"

namespace {

// The program never ends: LBRA MAIN starts another pass, so the benchmark may stop after any
// number of cycles. In .fill, B wraps from 255 to 0 after 256 stores, and .copy moves the same
// table in 128 words. CLEAR returns by pulling PC together with the registers it saved. Stores
// stay below $8000, so the code never changes itself.
const char* mix_source = R"(
        ORG $8000
START   LDS #$0800
        LDU #$0A00
MAIN    LDX #$1000          ; fill a 256-byte table
        LDB #0
.fill   STB ,X+
        INCB
        BNE .fill
        LDX #$1000          ; copy it with 16-bit moves
        LDY #$1200
.copy   LDD ,X++
        STD ,Y++
        CMPX #$1100
        BNE .copy
        LDY #$1200          ; sum it through a subroutine
        LDD #0
        STD <$40
.sum    BSR ADDBYTE
        CMPY #$1300
        BLO .sum
        LDX #$1000          ; scale by indexed 16-bit arithmetic
        LDA #32
        STA <$42
.scale  LDD 2,X
        ADDD 4,X
        SUBD #3
        STD 6,X
        LEAX 8,X
        DEC <$42
        BNE .scale
        LDB #20             ; a multiply loop with pushes and pulls
.mul    PSHS B
        LDA #7
        MUL
        ADDD <$40
        STD <$40
        PULS B
        DECB
        BNE .mul
        JSR CLEAR
        LBRA MAIN

ADDBYTE LDB ,Y+
        CLRA
        ADDD <$40
        STD <$40
        RTS

CLEAR   PSHS X,A
        LDX #$1300
        LDA #16
.clr    CLR ,X+
        DECA
        BNE .clr
        PULS X,A,PC

        ORG $FFFE
        FDB START
)";

// Assembles the program on the first call and returns the same array afterwards, so both
// benchmarks share one memory. Bytes left by an earlier run do not matter: each pass refills its
// tables and sets $40 and $42 before reading them.
std::array<uint8_t, 0x10000>& memory() {
  static std::array<uint8_t, 0x10000> mem = [] {
    m6809::asm_result r = m6809::assemble_text("mix.asm", mix_source);
    if (!r.ok()) {
      std::fprintf(stderr, "benchmark program: %s\n", m6809::format_error(r.errors[0]).c_str());
      std::abort();
    }
    std::array<uint8_t, 0x10000> m{};
    std::copy(r.image.begin(), r.image.end(), m.begin());
    return m;
  }();
  return mem;
}

// The only region starts at 0, so the offset equals the CPU address and indexes the 64 KiB array
// in context directly.
uint8_t read_handler(uint32_t offset, const bus_region& r) { return static_cast<const uint8_t*>(r.context)[offset]; }
void write_handler(uint32_t offset, uint8_t value, const bus_region& r) {
  static_cast<uint8_t*>(r.context)[offset] = value;
}

void run_mix(benchmark::State& state, bool handlers) {
  std::array<uint8_t, 0x10000>& mem = memory();
  const bus_region reads[] = {{0, 0xFFFF, handlers ? read_handler : nullptr, nullptr, mem.data(), mem.data()},
                              {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
  const bus_region writes[] = {{0, 0xFFFF, nullptr, handlers ? write_handler : nullptr, mem.data(), mem.data()},
                               {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
  cpu6809 cpu;
  cpu6809_init(cpu, 0, reads, writes);
  // Reset fetches the start address from $FFFE through the bus, so the region lists must be
  // attached first.
  cpu6809_reset(cpu);
  uint64_t cycles = 0;
  for (auto _ : state) {
    int64_t budget = 100000;
    while (budget > 0) budget -= cpu6809_step(cpu);
    // The last instruction may overshoot the budget, and the excess is counted too: a budget
    // ending at -3 adds 100003 cycles.
    cycles += static_cast<uint64_t>(100000 - budget);
  }
  benchmark::DoNotOptimize(cpu.d);
  if (cpu6809_diagnostics.count != 0) state.SkipWithError("the program ran into an illegal encoding");
  state.counters["cycles"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}

void BM_Cpu6809MixDirectData(benchmark::State& state) { run_mix(state, false); }
void BM_Cpu6809MixHandlers(benchmark::State& state) { run_mix(state, true); }

BENCHMARK(BM_Cpu6809MixDirectData);
BENCHMARK(BM_Cpu6809MixHandlers);

}  // namespace

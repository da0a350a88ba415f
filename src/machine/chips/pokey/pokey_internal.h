// POKEY internals shared by the register side (pokey.cpp) and the clock side (pokey_step.cpp).
#pragma once

#include "machine/chips/pokey/pokey.h"

namespace pokey_detail {

// AUDCTL bits.
constexpr uint8_t ctl_poly9 = 0x80;     // nine-bit polynomial instead of seventeen
constexpr uint8_t ctl_ch1_fast = 0x40;  // channel 1 at the machine clock
constexpr uint8_t ctl_ch3_fast = 0x20;  // channel 3 at the machine clock
constexpr uint8_t ctl_join12 = 0x10;    // channels 1+2 form one 16-bit timer
constexpr uint8_t ctl_join34 = 0x08;    // channels 3+4 form one 16-bit timer
constexpr uint8_t ctl_hp1 = 0x04;       // channel 1 high-passed by channel 3
constexpr uint8_t ctl_hp2 = 0x02;       // channel 2 high-passed by channel 4
constexpr uint8_t ctl_15khz = 0x01;     // base clock 114 cycles instead of 28

// Timers are processed in the order channel 1, 2, 4, 3 (indexes 0, 1, 3, 2); the event bits
// follow the same order: bit 0 channel 1, bit 1 channel 2, bit 2 channel 4, bit 3 channel 3.
constexpr int timer_order[4] = {0, 1, 3, 2};
constexpr int event_bit[4] = {0, 1, 3, 2};  // indexed by channel

inline bool joined(const pokey_state& s, int c) { return (s.audctl & (c < 2 ? ctl_join12 : ctl_join34)) != 0; }

inline bool fast(const pokey_state& s, int c) {
  switch (c) {
    case 0: return (s.audctl & ctl_ch1_fast) != 0;
    case 1: return (s.audctl & (ctl_ch1_fast | ctl_join12)) == (ctl_ch1_fast | ctl_join12);
    case 2: return (s.audctl & ctl_ch3_fast) != 0;
    default: return (s.audctl & (ctl_ch3_fast | ctl_join34)) == (ctl_ch3_fast | ctl_join34);
  }
}

// Counting channels: all four while running; in init mode only the machine-clocked ones.
inline bool active(const pokey_state& s, int c) { return s.running || fast(s, c); }

inline uint32_t ceil_div(uint64_t a, uint64_t b) { return static_cast<uint32_t>((a + b - 1) / b); }

// Cycles from cycle `at` (now or later) to the next base tick of the selected clock (a tick
// at `at` itself has passed). 21 and 80 are the distances of the first ticks after leaving
// init mode.
inline uint32_t next_tick_at(const pokey_state& s, uint64_t at) {
  const bool slow = (s.audctl & ctl_15khz) != 0;
  const uint64_t t = slow ? s.tick15_time : s.tick64_time;
  if (t == 0) return slow ? 80 : 21;
  if (t > at) return static_cast<uint32_t>(t - at);
  const uint64_t r = (at - t) % s.base;
  return r != 0 ? static_cast<uint32_t>(s.base - r) : s.base;
}

inline uint32_t next_tick(const pokey_state& s) { return next_tick_at(s, s.cycle); }

// Base ticks until a slow channel's timer underflows.
inline uint32_t ticks_left(const pokey_state& s, int c) {
  const uint32_t d = next_tick(s);
  if (s.counter[c] <= d) return 1;
  return ceil_div(s.counter[c] - d, s.base) + 1;
}

// round(acc * 65536 / den), halves away from zero: the 16.16 average level of one sample.
// Valid for |acc| < 2^47 and den < 2^40.
int64_t scaled_average(int64_t acc, uint64_t den);

// Free-running channels: timers that run on their own (not joined, feeding and fed by no
// high-pass filter). A bulk advance passes over their underflows: such a timer is periodic
// after its first reload, so the cycles of its underflows, and its counter, tick count and
// output at any later cycle, follow in closed form from the cycle of the first one.
//
// A free-running channel's underflows: the first at cycle `first`, the second at `second`,
// then one every `period` cycles. For outputs that take polynomial bits: the cycle from which
// the counters follow one rule, and the places then of the 5-bit counter and of the counter
// the output samples (4-bit, or 17-bit / 9-bit).
struct free_run {
  uint64_t first, second, period;
  uint32_t ticks;  // tick count after a reload (slow channels)
  uint64_t steady;
  int p5_place, sample_place;
};

// A pure tone toggles its output on every underflow.
inline bool pure_tone(uint8_t audc) { return (audc & 0xA0) == 0xA0; }

// A channel whose output cannot change the level.
inline bool unheard(uint8_t audc) { return (audc & 15) == 0 || (audc & 0x10) != 0; }

// Whether channel c may run free in bulk advances, as far as the registers tell.
inline bool free_candidate(const pokey_state& s, int c) {
  if (joined(s, c) || !active(s, c)) return false;
  if ((s.audctl & ((c & 1) ? ctl_hp2 : ctl_hp1)) != 0) return false;  // channels 1, 3 and 2, 4 share a filter
  if (!pure_tone(s.audc[c]) && !s.running) return false;              // held polynomial counters: not worth the trouble
  return !fast(s, c) || s.period[c] >= 6;                             // a quiet cycle between underflows
}

// The same, now: it also has nothing pending. Fills `r` when it can.
bool plan_free(const pokey_state& s, int c, free_run& r);

// The output of the channel after an underflow reaches it (in cycle `due`, four cycles after
// the underflow), from its output `out` before.
uint8_t output_after(const pokey_state& s, const free_run& r, int c, uint64_t due, uint8_t out);

// The last cycle at or before `end` after which the channel has nothing pending (no reload
// delay, no event on its way to the output).
uint64_t quiet_end(const free_run& r, uint64_t end);

// Counter, tick count and output of the channel at cycle `end` (a quiet end), reached from
// the chip's current cycle; the output only when the resampler has not `followed` it already.
// Called before the bulk advance moves the chip. `r` moves on to the underflows after `end`,
// so that it serves the next advance too.
void apply_free(pokey_state& s, int c, free_run& r, uint64_t end, bool followed);

void recompute_period(pokey_state& s, int c);
void recompute_level(pokey_state& s);
void reload(pokey_state& s, int c);

}  // namespace pokey_detail

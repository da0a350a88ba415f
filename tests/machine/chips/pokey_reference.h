// The differential tests' reference POKEY: a frozen, plain copy of the chip model, stepping one
// cycle at a time with the polynomial counters stepped on every cycle and no shortcuts. It
// works on its own copy of a pokey_state and calls nothing of the production model, so any
// shortcut taken there (bulk advances, lazy counters, skipped silent channels, resampler fast
// paths) must give exactly the states and samples this copy gives.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "machine/chips/pokey/pokey.h"

namespace pokey_reference {

// Maps the sum of the four channel volumes, 0 to 412, to an output level from 0 down to -32767.
// Built once, on first use.
inline const std::array<int32_t, 413>& mix() {
  static const std::array<int32_t, 413> t = [] {
    std::array<int32_t, 413> m{};
    for (int i = 0; i <= 412; ++i) {
      double a = i / 412.0;
      // Linear up to 0.14, then compressed; the slope is 1 on both sides of the joint, so the
      // curve has no kink. At 412 this gives about 0.4606, and times 2.171 that is just over 1,
      // which the min clamps.
      if (a > 0.14) a = 0.14 + (1.0 - std::exp(-2.85 * (a - 0.14))) / 2.85;
      m[i] = -static_cast<int32_t>(std::floor(std::min(1.0, 2.171 * a) * 32767.0 + 0.5));
    }
    return m;
  }();
  return t;
}

// Indexed by the volume bits of AUDC. Four channels at 15 give 4 * 103 = 412, the last index of
// mix().
constexpr int32_t dac[16] = {0, 6, 13, 19, 28, 34, 41, 47, 56, 62, 69, 75, 84, 90, 97, 103};
constexpr int order[4] = {0, 1, 3, 2};  // timers in the order channel 1, 2, 4, 3
constexpr int ev_bit[4] = {0, 1, 3, 2};

inline bool joined(const pokey_state& s, int c) { return (s.audctl & (c < 2 ? 0x10 : 0x08)) != 0; }
// Channels 2 and 4 run at the machine clock only as the high half of a joined pair whose low half
// does, hence the two-bit tests 0x50 and 0x28.
inline bool fast(const pokey_state& s, int c) {
  const uint8_t a = s.audctl;
  return c == 0 ? (a & 0x40) != 0 : c == 1 ? (a & 0x50) == 0x50 : c == 2 ? (a & 0x20) != 0 : (a & 0x28) == 0x28;
}
inline bool active(const pokey_state& s, int c) { return s.running || fast(s, c); }
inline uint32_t ceil_div(uint64_t a, uint64_t b) { return static_cast<uint32_t>((a + b - 1) / b); }

// Cycles to the next tick of the selected slow clock, from 1 to base; exactly on a tick it gives a
// full base. With t = 100, base 28 and cycle 130, r is 2 and the answer 26. A time of 0 means the
// clocks are stopped, and the result is the first tick's distance once they start, as write_skctl
// sets it.
inline uint32_t next_tick(const pokey_state& s) {
  const bool slow = (s.audctl & 1) != 0;
  const uint64_t t = slow ? s.tick15_time : s.tick64_time;
  if (t == 0) return slow ? 80 : 21;
  if (t > s.cycle) return static_cast<uint32_t>(t - s.cycle);
  const uint64_t r = (s.cycle - t) % s.base;
  return r != 0 ? static_cast<uint32_t>(s.base - r) : s.base;
}

// Turns a cycle count into slow ticks, at least 1. With the next tick 10 cycles away and base 28,
// a counter of 38 gives 28 / 28 + 1 = 2.
inline uint32_t ticks_left(const pokey_state& s, int c) {
  const uint32_t d = next_tick(s);
  return s.counter[c] <= d ? 1 : ceil_div(s.counter[c] - d, s.base) + 1;
}

// Cycles from one underflow to the next, taken from the current audctl and base, so both must be
// up to date first. At the machine clock AUDF 5 gives 9 cycles; at base 28 it gives 6 * 28 = 168.
inline void period(pokey_state& s, int c) {
  const uint32_t lo = s.audf[c & 2], hi = s.audf[c | 1];
  uint32_t p;
  if ((c & 1) == 0) p = fast(s, c) ? lo + 4 : (lo + 1) * s.base;
  else if (joined(s, c)) p = fast(s, c) ? lo + 256 * hi + 7 : (lo + 256 * hi + 1) * s.base;
  else p = (hi + 1) * s.base;
  s.period[c] = p != 0 ? p : 1;
}

inline void level(pokey_state& s) {
  int sum = 0;
  for (int c = 0; c < 4; ++c) {
    // Channels 1 and 2 sound when their output differs from the high-pass latch, which rests at 1
    // with the filter off; 3 and 4 sound when their output is 1. Bit 0x10 forces the volume
    // through whatever the output is.
    const bool on = (s.audc[c] & 0x10) || (c < 2 ? s.out[c] != s.hp[c] : s.out[c] == 1);
    if (on) sum += dac[s.audc[c] & 15];
  }
  s.level = mix()[sum];
}

inline void reload(pokey_state& s, int c) {
  if (fast(s, c)) {
    s.counter[c] = s.period[c];
    return;
  }
  s.tick_count[c] = std::max<uint32_t>(1, ceil_div(s.period[c], s.base));
  // Lands the underflow on a clock tick: a two-tick period with the next tick 10 cycles away gives
  // 10 + 28 = 38, not 56. In init mode there is no tick to align to, and tick_count keeps the
  // count for write_skctl.
  s.counter[c] = s.running ? next_tick(s) + (s.tick_count[c] - 1) * s.base : s.period[c];
}

inline void clear_output(pokey_state& s) {
  s.res_pos = 0;
  s.res_acc = 0;
  s.dc_state = 0;
  std::memset(s.ring, 0, sizeof s.ring);
  s.ring_read = s.ring_count = 0;
}

inline void set_output_filter(pokey_state& s, double cutoff_hz, double gain) {
  if (!std::isfinite(gain) || gain < 0) gain = 1.0;
  s.gain = static_cast<uint32_t>(std::floor(std::min(4096.0, gain) * 65536.0 + 0.5));
  // A cutoff that is zero, negative or not finite leaves c at 1 and so dc_coef at 0: dc_state then
  // never moves and no DC is removed.
  double c = 1.0;
  if (std::isfinite(cutoff_hz) && cutoff_hz > 0) c = std::exp(-2.0 * 3.14159265358979323846 * cutoff_hz / s.rate);
  s.dc_coef = static_cast<uint32_t>(std::floor((1.0 - c) * 1073741824.0 + 0.5));
  clear_output(s);
}

inline void reset(pokey_state& s) {
  std::memset(s.audf, 0, sizeof s.audf);
  std::memset(s.audc, 0, sizeof s.audc);
  s.audctl = s.skctl = 0;
  s.running = false;
  // Must precede the loop, since period() multiplies by base.
  s.base = 28;
  for (int c = 0; c < 4; ++c) {
    period(s, c);
    s.counter[c] = s.period[c];
    s.tick_count[c] = 1;
    s.reload_delay[c] = s.out[c] = 0;
  }
  s.hp[0] = s.hp[1] = 1;
  s.hp_delay[0] = s.hp_delay[1] = 0;
  s.event_line = 0;
  s.stimer_delay = 0;
  s.p4 = s.p5 = s.poly_a = s.poly_c = 0;
  s.poly_b = 0xFF;
  s.hold = true;
  s.nine_bit = s.nine_bit_prev = false;
  s.hist4 = s.hist5 = s.hist17 = 0;
  s.poly_lag = s.cycle = s.tick64_time = s.tick15_time = 0;
  clear_output(s);
  level(s);
}

inline void init(pokey_state& s, uint32_t clock, uint32_t rate) {
  std::memset(&s, 0, sizeof s);
  // Zero is replaced because a clock of 0 would make a sample's length 0 in half_cycle, whose loop
  // would then never finish; rate is a divisor in set_output_filter, so it is set before that
  // call.
  s.clock = clock != 0 ? clock : 1;
  s.rate = rate != 0 ? rate : 1;
  set_output_filter(s, 20.0, 1.0);
  reset(s);
}

// Time left in the channel's own unit: cycles at the machine clock, ticks on a slow clock, and for
// a joined high half the number of low-half rounds of 256 counts. At least 1, since callers
// subtract 1. Must run while audctl still holds the old value.
inline uint32_t remaining_before_audctl(const pokey_state& s, int c) {
  if ((c & 1) && joined(s, c)) {
    const int lo = c - 1;
    if (!fast(s, lo)) {
      const uint32_t e = s.running ? ticks_left(s, c) : s.tick_count[c];
      return e != 0 ? ceil_div(e, 256) : 1;
    }
    if (s.reload_delay[c] != 0) return s.counter[c] < 7 ? 1 : ((s.counter[c] - 7) >> 8) + 1;
    if (const uint32_t r = s.reload_delay[lo]; r != 0) return s.counter[c] < r ? 1 : ((s.counter[c] - r) >> 8) + 1;
    // Undoes the sum write_audctl builds for a fast pair: low counter 10 and 3 rounds give 10 + 3
    // + 512 = 525, and 525 - 10 - 3 = 512 gives 3 again. Signed, because the low counter can be
    // the larger one.
    const int64_t x = int64_t{s.counter[c]} - s.counter[lo] - 3;
    return x < 0 ? 1 : static_cast<uint32_t>(x >> 8) + 1;
  }
  if (fast(s, c))
    return std::max<uint32_t>(1, (s.reload_delay[c] != 0 && s.counter[c] > 3) ? s.counter[c] - 3 : s.counter[c]);
  if (s.running) return ticks_left(s, c);
  if (s.tick_count[c] != 0) return s.tick_count[c];
  return std::max<uint32_t>(1, ceil_div(s.period[c], s.base));
}

inline void write_audctl(pokey_state& s, uint8_t v) {
  if (v == s.audctl) return;
  const uint8_t old = s.audctl;
  bool was_fast[4];
  uint32_t n[4];
  for (int c = 0; c < 4; ++c) {
    was_fast[c] = fast(s, c);
    n[c] = remaining_before_audctl(s, c);
  }
  s.audctl = v;
  s.base = (v & 1) ? 114 : 28;
  for (int c = 0; c < 4; ++c) period(s, c);
  // Low halves come first, because a joined high half builds its new counter on the low half's
  // updated one.
  for (int c : {0, 2, 1, 3}) {
    const uint8_t jb = c < 2 ? 0x10 : 0x08;
    const bool join_changed = ((old ^ v) & jb) != 0;
    const bool now_fast = fast(s, c);
    const bool clock_changed = now_fast != was_fast[c] || (!now_fast && ((old ^ v) & 1) != 0);
    if (!join_changed && !clock_changed) continue;
    if ((c & 1) && (v & jb)) {
      const int lo = c - 1;
      const bool lf = fast(s, lo);
      s.counter[c] =
          static_cast<uint32_t>(s.counter[lo] + (lf ? 3 : 0) + (uint64_t{n[c] - 1} * (lf ? 1 : s.base)) * 256);
      if (!lf) s.tick_count[c] = ((n[c] - 1) << 8) + (s.running ? ticks_left(s, lo) : s.tick_count[lo]);
      s.reload_delay[c] = 0;
    } else if (clock_changed || (join_changed && (c & 1))) {
      // The remaining count carries over unchanged into the new unit: 5 ticks left become 5
      // cycles.
      if (now_fast) {
        s.counter[c] = n[c];
      } else {
        s.tick_count[c] = n[c];
        s.counter[c] = next_tick(s) + (n[c] - 1) * s.base;
      }
      s.reload_delay[c] = 0;
    }
  }
}

inline void write_skctl(pokey_state& s, uint8_t v) {
  if (v == s.skctl) return;
  const bool was = s.running, will = (v & 3) != 0;
  // The ticks left are saved before the tick times are cleared, because ticks_left reads them.
  if (was && !will) {
    for (int c = 0; c < 4; ++c)
      if (!fast(s, c)) s.tick_count[c] = ticks_left(s, c);
    s.tick64_time = s.tick15_time = 0;
  }
  s.skctl = v;
  s.running = will;
  if (!was && will) {
    s.tick64_time = s.cycle + 21;
    s.tick15_time = s.cycle + 80;
    for (int c = 0; c < 4; ++c) {
      if (fast(s, c)) continue;
      const uint32_t k = s.tick_count[c] != 0 ? s.tick_count[c] : std::max<uint32_t>(1, ceil_div(s.period[c], s.base));
      // Agrees with the first ticks set above: k = 1 gives 21 or 80 cycles, and k = 2 gives 49,
      // one base of 28 later.
      s.counter[c] = s.base == 114 ? 114 * k - 34 : 28 * k - 7;
    }
  }
}

inline void write(pokey_state& s, int reg, uint8_t v) {
  const int r = reg & 15;
  if (r < 8) {
    const int c = r >> 1;
    if (r & 1) {
      s.audc[c] = v;
      period(s, c);
      level(s);
    } else {
      s.audf[c] = v;
      // Only the period changes; the running counter finishes its old count first. A joined high
      // half uses both AUDF values, so its period is refreshed too.
      period(s, c);
      if ((c & 1) == 0 && joined(s, c)) period(s, c + 1);
    }
  } else if (r == 8) {
    write_audctl(s, v);
  } else if (r == 9) {
    s.stimer_delay = 2;
    for (int c : order) {
      reload(s, c);
      s.reload_delay[c] = 3;
    }
  } else if (r == 15) {
    write_skctl(s, v);
  }
}

// Takes the mean level scaled by 65536. dc_state trails the input and is subtracted from it; with
// dc_state 0 and gain 1, a mean of -100 comes out as -100. A full ring loses its oldest sample.
inline void emit(pokey_state& s, int64_t a) {
  const int64_t d = a - s.dc_state;
  s.dc_state += (int64_t{s.dc_coef} * d) >> 30;
  const int64_t v = (((int64_t{s.gain} * d) >> 16) + 0x8000) >> 16;
  if (s.ring_count == pokey_ring_size) {
    s.ring_read = (s.ring_read + 1) & (pokey_ring_size - 1);
    --s.ring_count;
    ++s.ring_overruns;
  }
  s.ring[(s.ring_read + s.ring_count) & (pokey_ring_size - 1)] =
      static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
  ++s.ring_count;
}

// One half cycle of output at the current level.
inline void half_cycle(pokey_state& s) {
  const uint64_t full = 2 * uint64_t{s.clock};
  uint64_t amount = s.rate;
  // Time is counted in units where a half cycle is rate and a sample is 2 * clock, so no fraction
  // is lost. A half cycle that crosses a sample boundary is split, and the rest goes to the next
  // sample.
  while (s.res_pos + amount >= full) {
    const uint64_t take = full - s.res_pos;
    s.res_acc += int64_t{s.level} * static_cast<int64_t>(take);
    const uint64_t m = static_cast<uint64_t>(s.res_acc < 0 ? -s.res_acc : s.res_acc);
    const int64_t q = static_cast<int64_t>((m * 131072 + full) / (2 * full));
    emit(s, s.res_acc < 0 ? -q : q);
    s.res_pos = 0;
    s.res_acc = 0;
    amount -= take;
  }
  s.res_pos += amount;
  s.res_acc += int64_t{s.level} * static_cast<int64_t>(amount);
}

// The new counter bits come from copies of the old state, and from hold and nine_bit as left by
// the previous cycle, so a mode change reaches the counters one cycle late.
inline void step_poly(pokey_state& s) {
  const uint8_t a = s.poly_a, b = s.poly_b, c = s.poly_c, p4 = s.p4, p5 = s.p5;
  const bool h = s.hold, n = s.nine_bit;
  const unsigned f = (~(a ^ (a >> 5))) & 1u;
  s.poly_a = static_cast<uint8_t>((a >> 1) | ((c != 0 || h) ? 0 : 0x80));
  s.poly_b = static_cast<uint8_t>((b >> 1) | (f << 7));
  s.poly_c = static_cast<uint8_t>(((n && !f) ? 4 : 0) | ((n && !s.nine_bit_prev) ? 2 : 0) | ((b & 1) || n ? 0 : 1));
  // With hold clear, 7 yields 7 again here, and 15 yields 15 in p5: the lock-up states. Hold
  // breaks them by shifting a 0 into that bit.
  s.p4 = static_cast<uint8_t>(((p4 >> 1) & 3) | (((p4 >> 3) & 1) || h ? 0 : 4) | (((p4 ^ (p4 >> 1)) & 1) << 3));
  s.p5 = static_cast<uint8_t>(((p5 >> 1) & 7) | (((p5 >> 4) & 1) || h ? 0 : 8) | (((p5 ^ (p5 >> 2)) & 1) << 4));
  // Bit 0 is the newest output, bit n the one from n cycles earlier.
  s.hist4 = static_cast<uint8_t>((s.hist4 << 1) | (s.p4 & 1));
  s.hist5 = static_cast<uint8_t>((s.hist5 << 1) | (s.p5 & 1));
  s.hist17 = static_cast<uint8_t>((s.hist17 << 1) | (s.poly_a & 1));
  s.nine_bit_prev = n;
  s.hold = !s.running;
  s.nine_bit = (s.audctl & 0x80) != 0;
}

inline void reload_now(pokey_state& s, int c) {
  reload(s, c);
  // Three cycles of the period passed during the reload delay. A period of 9 restarts at 6, so
  // underflows stay 9 cycles apart.
  if (fast(s, c)) s.counter[c] -= 3;
  s.reload_delay[c] = 0;
}

// A joined low half that underflows by itself runs on through 256 counts instead of reloading from
// AUDF; 253 is 256 less the 3 cycles of delay.
inline void wrap(pokey_state& s, int c) {
  if (fast(s, c)) {
    s.counter[c] = 253;
  } else {
    s.tick_count[c] = 256;
    s.counter[c] = s.running ? 255 * s.base + next_tick(s) : 256 * s.base;
  }
  s.reload_delay[c] = 0;
}

inline void cycle(pokey_state& s) {
  for (int half = 0; half < 2; ++half) {
    half_cycle(s);
    // The latch delay counts half cycles, after the half's output is made: the 5 set at the end of
    // a cycle expires in the first half of the third cycle after it.
    for (int i = 0; i < 2; ++i) {
      if (s.hp_delay[i] == 0 || --s.hp_delay[i] != 0) continue;
      if (s.hp[i] != s.out[i]) {
        s.hp[i] = s.out[i];
        level(s);
      }
    }
  }
  ++s.cycle;
  step_poly(s);

  bool expired[4] = {};
  unsigned events = 0;
  for (int c : order) {
    const bool delayed = s.reload_delay[c] != 0;
    if (delayed && --s.reload_delay[c] == 0) expired[c] = true;
    if (delayed || !active(s, c)) continue;
    if (s.counter[c] > 1) {
      --s.counter[c];
    } else {
      s.counter[c] = s.period[c];
      s.reload_delay[c] = 3;
      events |= 1u << ev_bit[c];
    }
  }
  const bool j12 = joined(s, 0), j34 = joined(s, 2);
  // The high half's underflow reloads both halves of a pair. It is tested first, so when both
  // expire together the low half reloads and does not wrap.
  if (expired[1] && j12) reload_now(s, 0);
  else if (expired[0]) j12 ? wrap(s, 0) : reload_now(s, 0);
  if (expired[1]) reload_now(s, 1);
  if (expired[3]) reload_now(s, 3);
  if (expired[3] && j34) reload_now(s, 2);
  else if (expired[2]) j34 ? wrap(s, 2) : reload_now(s, 2);

  if (s.running) {
    if (s.tick64_time != 0 && s.tick64_time <= s.cycle) s.tick64_time += 28 * ((s.cycle - s.tick64_time) / 28 + 1);
    if (s.tick15_time != 0 && s.tick15_time <= s.cycle) s.tick15_time += 114 * ((s.cycle - s.tick15_time) / 114 + 1);
  }

  // Five slots of four bits: an underflow enters at the bottom and is acted on four cycles later,
  // from the top slot.
  s.event_line = ((s.event_line << 4) | events) & 0xFFFFF;
  bool changed = false;
  // Comes before the due events, so a tone underflow in the same cycle toggles from 1.
  if (s.stimer_delay != 0 && --s.stimer_delay == 0)
    for (uint8_t& o : s.out) {
      changed |= o != 1;
      o = 1;
    }
  const unsigned due = s.event_line >> 16;
  for (int c = 0; c < 4; ++c) {
    if ((due & (1u << ev_bit[c])) == 0) continue;
    const uint8_t ctl = s.audc[c];
    // Without bit 0x80 the underflow counts only if the 5-bit counter's output was 1, read c + 1
    // cycles back; otherwise the output keeps its value. Each channel looks at a different age of
    // the histories.
    if ((ctl & 0x80) == 0 && ((s.hist5 >> (c + 1)) & 1) == 0) continue;
    const uint8_t o = (ctl & 0x20) ? uint8_t(s.out[c] ^ 1) : uint8_t((((ctl & 0x40) ? s.hist4 : s.hist17) >> c) & 1);
    changed |= o != s.out[c];
    s.out[c] = o;
  }
  for (int i = 0; i < 2; ++i) {
    if ((s.audctl & (i == 0 ? 0x04 : 0x02)) == 0) {
      changed |= s.hp[i] != 1;
      s.hp[i] = 1;
      // Latches 1 and 2 are clocked by channels 3 and 4, from this cycle's underflows and not the
      // delayed ones. Switching a filter off also cancels a pending latch.
      s.hp_delay[i] = 0;
    } else if (events & (1u << ev_bit[i + 2])) {
      s.hp_delay[i] = 5;
    }
  }
  if (changed) level(s);
}

inline void run(pokey_state& s, uint64_t cycles) {
  for (; cycles > 0; --cycles) cycle(s);
}

}  // namespace pokey_reference

// POKEY: tables, initialisation, output filter, register writes and the sample ring.
#include "machine/chips/pokey/pokey.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "machine/chips/pokey/pokey_internal.h"
#include "machine/chips/pokey/pokey_poly.h"

using namespace pokey_detail;

namespace {

// Volume DAC, indexed by the 4-bit volume.
constexpr int32_t dac[16] = {0, 6, 13, 19, 28, 34, 41, 47, 56, 62, 69, 75, 84, 90, 97, 103};

// Mixing curve over the summed DAC values 0..412: a = i/412, compressed above 0.14 as
// 0.14 + (1 - e^(-2.85(a - 0.14)))/2.85, scaled by 2.171 and limited to 1, negative-going:
// M[i] = -floor(min(1, 2.171a) * 32767 + 0.5).
const std::array<int32_t, 413>& mix_table() {
  // Built on the first call and kept; four channels at the top DAC value 103 sum to 412, the last
  // index.
  static const std::array<int32_t, 413> table = [] {
    std::array<int32_t, 413> t{};
    for (int i = 0; i <= 412; ++i) {
      double a = i / 412.0;
      if (a > 0.14) a = 0.14 + (1.0 - std::exp(-2.85 * (a - 0.14))) / 2.85;
      a = std::min(1.0, 2.171 * a);
      // Index 0 gives 0; at 412 the curve compresses a to about 0.4606, which times 2.171 just
      // passes 1 and is limited, giving -32767.
      t[i] = -static_cast<int32_t>(std::floor(a * 32767.0 + 0.5));
    }
    return t;
  }();
  return table;
}

void clear_output(pokey_state& s) {
  s.res_pos = 0;
  s.res_acc = 0;
  s.dc_state = 0;
  std::memset(s.ring, 0, sizeof s.ring);
  s.ring_read = 0;
  s.ring_count = 0;
}

// Remaining amount of a channel's count under the current (old) AUDCTL, in the unit the
// conversion needs: base ticks for slow channels, cycles for fast ones, 256-blocks for the high
// half of a joined pair.
uint32_t remaining_before_audctl(const pokey_state& s, int c) {
  const bool high = (c & 1) != 0;
  if (high && joined(s, c)) {
    const int low = c - 1;
    if (!fast(s, low)) {
      // The joined count covers all 16 bits, so dividing its ticks by 256 tells how many low-half
      // blocks remain: 600 ticks give 3.
      const uint32_t e = s.running ? ticks_left(s, c) : s.tick_count[c];
      return e != 0 ? ceil_div(e, 256) : 1;
    }
    if (s.reload_delay[c] != 0) return s.counter[c] < 7 ? 1 : ((s.counter[c] - 7) >> 8) + 1;
    if (const uint32_t r = s.reload_delay[low]; r != 0) return s.counter[c] < r ? 1 : ((s.counter[c] - r) >> 8) + 1;
    // Undoes the counter formula of write_audctl, low + 3 + (n - 1) * 256: with low at 10 and this
    // counter at 525, x is 512 and the result 3. Signed, because the difference can fall below
    // zero.
    const int64_t x = int64_t{s.counter[c]} - s.counter[low] - 3;
    return x < 0 ? 1 : static_cast<uint32_t>(x >> 8) + 1;
  }
  if (fast(s, c)) {
    const uint32_t n = (s.reload_delay[c] != 0 && s.counter[c] > 3) ? s.counter[c] - 3 : s.counter[c];
    return std::max<uint32_t>(1, n);
  }
  if (s.running) return ticks_left(s, c);
  if (s.tick_count[c] != 0) return s.tick_count[c];
  return std::max<uint32_t>(1, ceil_div(s.period[c], s.base));
}

void write_audctl(pokey_state& s, uint8_t value) {
  if (value == s.audctl) return;
  const uint8_t old = s.audctl;
  bool old_fast[4];
  uint32_t n[4];
  // Taken before the register and base change, since fast, joined and next_tick read them.
  for (int c = 0; c < 4; ++c) {
    old_fast[c] = fast(s, c);
    n[c] = remaining_before_audctl(s, c);
  }

  s.audctl = value;
  s.base = (value & ctl_15khz) ? 114 : 28;
  for (int c = 0; c < 4; ++c) recompute_period(s, c);

  // Low halves first, so a joined high half builds on its converted low half.
  for (int c : {0, 2, 1, 3}) {
    const uint8_t join_bit = c < 2 ? ctl_join12 : ctl_join34;
    const bool join_changed = ((old ^ value) & join_bit) != 0;
    const bool now_fast = fast(s, c);
    // The 15 kHz bit matters only to channels on the base clock; a channel that stays
    // machine-clocked keeps its counter.
    const bool clock_changed = now_fast != old_fast[c] || (!now_fast && ((old ^ value) & ctl_15khz) != 0);
    if (!join_changed && !clock_changed) continue;
    const bool high = (c & 1) != 0;
    if (high && (value & join_bit)) {
      const int low = c - 1;
      const bool low_fast = fast(s, low);
      const uint64_t unit = low_fast ? 1 : s.base;
      // The high half ends n - 1 blocks of 256 units after the low half's own count. With low at
      // 30 cycles, base 28 and n = 2 that is 30 + 7168 = 7198.
      s.counter[c] = static_cast<uint32_t>(s.counter[low] + (low_fast ? 3 : 0) + (uint64_t{n[c] - 1} * unit) * 256);
      if (!low_fast) s.tick_count[c] = ((n[c] - 1) << 8) + (s.running ? ticks_left(s, low) : s.tick_count[low]);
      s.reload_delay[c] = 0;
    } else if (clock_changed || (join_changed && high)) {
      if (now_fast) {
        s.counter[c] = n[c];
      } else {
        s.tick_count[c] = n[c];
        // The wait for the next tick, then n - 1 full base periods: the form that ticks_left
        // converts back to n.
        s.counter[c] = next_tick(s) + (n[c] - 1) * s.base;
      }
      s.reload_delay[c] = 0;
    }
  }
}

void write_skctl(pokey_state& s, uint8_t value) {
  if (value == s.skctl) return;
  const bool was_running = s.running;
  const bool will_run = (value & 3) != 0;
  if (was_running && !will_run) {
    // Slow timers stand still in init mode, so their remaining ticks are saved here; ticks_left
    // needs the tick times that are cleared next.
    for (int c = 0; c < 4; ++c)
      if (!fast(s, c)) s.tick_count[c] = ticks_left(s, c);
    s.tick64_time = 0;
    s.tick15_time = 0;
  }
  s.skctl = value;
  s.running = will_run;
  if (!was_running && will_run) {
    s.tick64_time = s.cycle + 21;
    s.tick15_time = s.cycle + 80;
    for (int c = 0; c < 4; ++c) {
      if (fast(s, c)) continue;
      const uint32_t n = s.tick_count[c] != 0 ? s.tick_count[c] : std::max<uint32_t>(1, ceil_div(s.period[c], s.base));
      // The first tick comes 80 or 21 cycles after the start and the rest follow at the base rate:
      // 80 + 114(n - 1) = 114n - 34 and 21 + 28(n - 1) = 28n - 7.
      s.counter[c] = s.base == 114 ? 114 * n - 34 : 28 * n - 7;
    }
  }
}

}  // namespace

namespace pokey_detail {

void recompute_period(pokey_state& s, int c) {
  // These indexes pick both halves of the channel's pair, so index 2 or 3 uses audf[2] and
  // audf[3]. Only the period changes here; a count under way goes on until reload takes the new
  // value.
  const uint32_t lo = s.audf[c & 2];
  const uint32_t hi = s.audf[c | 1];
  uint32_t p;
  if ((c & 1) == 0) {
    p = fast(s, c) ? lo + 4 : (lo + 1) * s.base;
  } else if (joined(s, c)) {
    // Low byte 16 and high byte 1 give 272, hence 279 cycles at the machine clock or 273 * 28 =
    // 7644 on the 28-cycle base.
    p = fast(s, c) ? lo + 256 * hi + 7 : (lo + 256 * hi + 1) * s.base;
  } else {
    // An unjoined high half is always on the base clock, because fast needs the join bit for
    // indexes 1 and 3.
    p = (hi + 1) * s.base;
  }
  s.period[c] = p != 0 ? p : 1;
}

// Channel 1 and 2 sound while their output differs from their high-pass flip-flop (with the
// filter off the flip-flop is held at 1, so an idle channel sounds its volume); channels 3 and
// 4 while their output is 1; volume-only channels always.
void recompute_level(pokey_state& s) {
  int sum = 0;
  for (int c = 0; c < 4; ++c) {
    bool on;
    if (s.audc[c] & 0x10) on = true;
    else if (c < 2) on = s.out[c] != s.hp[c];
    else on = s.out[c] == 1;
    if (on) sum += dac[s.audc[c] & 15];
  }
  s.level = mix_table()[sum];
}

void reload(pokey_state& s, int c) {
  if (fast(s, c)) {
    s.counter[c] = s.period[c];
    return;
  }
  // Underflows fall on the tick grid: with 3 ticks of 28 cycles and the next tick 5 cycles off,
  // the counter is 5 + 2 * 28 = 61. In init mode tick_count is what lasts, as write_skctl rebuilds
  // the counter from it on start.
  s.tick_count[c] = std::max<uint32_t>(1, ceil_div(s.period[c], s.base));
  s.counter[c] = s.running ? next_tick(s) + (s.tick_count[c] - 1) * s.base : s.period[c];
}

}  // namespace pokey_detail

int32_t pokey_mix_level(int sum) { return mix_table()[std::clamp(sum, 0, 412)]; }

void pokey_init(pokey_state& s, uint32_t clock, uint32_t rate) {
  std::memset(&s, 0, sizeof s);
  s.clock = clock != 0 ? clock : 1;
  // Stored before the filter is set up, because its coefficient divides by the rate.
  s.rate = rate != 0 ? rate : 1;
  (void)mix_table();
  pokey_set_output_filter(s, 20.0, 1.0);
  pokey_reset(s);
}

// Clock, rate, gain, filter coefficient and the statistics survive a reset.
void pokey_reset(pokey_state& s) {
  std::memset(s.audf, 0, sizeof s.audf);
  std::memset(s.audc, 0, sizeof s.audc);
  s.audctl = 0;
  s.skctl = 0;
  s.running = false;
  s.base = 28;
  for (int c = 0; c < 4; ++c) {
    // Relies on the audctl and base set above; with AUDF at 0 each period comes out as 28.
    recompute_period(s, c);
    s.counter[c] = s.period[c];
    s.tick_count[c] = 1;
    s.reload_delay[c] = 0;
    s.out[c] = 0;
  }
  s.hp[0] = s.hp[1] = 1;
  s.hp_delay[0] = s.hp_delay[1] = 0;
  s.event_line = 0;
  s.stimer_delay = 0;
  s.p4 = s.p5 = 0;
  s.poly_a = 0;
  // With poly_a and poly_c at 0 this is state 0xFF00, the seed of the 17-bit table in
  // pokey_poly.cpp, so the counter starts on its cycle.
  s.poly_b = 0xFF;
  s.poly_c = 0;
  s.hold = true;
  s.nine_bit = s.nine_bit_prev = false;
  s.hist4 = s.hist5 = s.hist17 = 0;
  // Cycles still owed are dropped, since the counters they would advance have just been replaced.
  s.poly_lag = 0;
  s.cycle = 0;
  s.tick64_time = s.tick15_time = 0;
  clear_output(s);
  recompute_level(s);
}

void pokey_set_output_filter(pokey_state& s, double cutoff_hz, double gain) {
  if (!std::isfinite(gain) || gain < 0) gain = 1.0;
  // In 16.16 a gain of 1.0 becomes 65536, and the cap of 4096 gives 2^28, which fits the 32-bit
  // field.
  s.gain = static_cast<uint32_t>(std::floor(std::min(4096.0, gain) * 65536.0 + 0.5));
  double c = 1.0;
  if (std::isfinite(cutoff_hz) && cutoff_hz > 0) c = std::exp(-2.0 * 3.14159265358979323846 * cutoff_hz / s.rate);
  // With filtering off c stays 1 and the coefficient is 0. A 20 Hz cutoff at 48000 Hz makes 1 - c
  // about 0.0026, roughly 2.8 million of 2^30.
  s.dc_coef = static_cast<uint32_t>(std::floor((1.0 - c) * 1073741824.0 + 0.5));
  clear_output(s);
}

void pokey_write(pokey_state& s, int reg, uint8_t value) {
  settle_poly(s);  // AUDCTL and SKCTL change what the counters do from here on
  switch (reg & 15) {
    case 0:
    case 2:
    case 4:
    case 6: {
      const int c = (reg & 15) >> 1;
      s.audf[c] = value;
      recompute_period(s, c);
      // The low byte is also part of a joined high half's period; the reverse does not hold, so a
      // high-half write updates only itself.
      if ((c & 1) == 0 && joined(s, c)) recompute_period(s, c + 1);
      break;
    }
    case 1:
    case 3:
    case 5:
    case 7: {
      const int c = (reg & 15) >> 1;
      s.audc[c] = value;
      recompute_period(s, c);
      recompute_level(s);
      break;
    }
    case 8: write_audctl(s, value); break;
    case 9:  // STIMER: restart every timer; all outputs go to 1 two cycles later
      s.stimer_delay = 2;
      for (int c : timer_order) {
        reload(s, c);
        s.reload_delay[c] = 3;
      }
      break;
    case 15: write_skctl(s, value); break;
    default:  // SKRES, POTGO, SEROUT, IRQEN: no effect on the sound
      break;
  }
}

int pokey_samples_available(const pokey_state& s) { return static_cast<int>(s.ring_count); }

int pokey_read_samples(pokey_state& s, int16_t* dst, int max) {
  if (dst == nullptr || max <= 0) return 0;
  const int n = std::min(max, static_cast<int>(s.ring_count));
  const int first = std::min(n, pokey_ring_size - static_cast<int>(s.ring_read));  // up to the ring's end
  std::memcpy(dst, s.ring + s.ring_read, sizeof(int16_t) * static_cast<size_t>(first));
  std::memcpy(dst + first, s.ring, sizeof(int16_t) * static_cast<size_t>(n - first));
  // The mask wraps the index because the ring size is a power of two: reading 20 samples from
  // index 2040 takes 8, then 12 from the start, and leaves the index at 12.
  s.ring_read = (s.ring_read + static_cast<uint32_t>(n)) & (pokey_ring_size - 1);
  s.ring_count -= static_cast<uint32_t>(n);
  return n;
}

void pokey_catch_up(pokey_state* chips, int count, uint64_t& pokey_time, uint64_t target) {
  if (target <= pokey_time) return;
  const uint64_t cycles = std::min<uint64_t>(target - pokey_time, 1512000);
  for (int i = 0; i < count; ++i) pokey_run(chips[i], cycles);
  // Set to the target even when the gap was cut, so the skipped cycles are not made up later.
  pokey_time = target;
}

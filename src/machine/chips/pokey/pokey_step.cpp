// POKEY clock side: one cycle of timers, outputs and resampling, and the bulk advance over
// stretches in which nothing happens but the underflows of free-running channels.
#include <algorithm>
#include <cstring>

#include "machine/chips/pokey/pokey.h"
#include "machine/chips/pokey/pokey_internal.h"
#include "machine/chips/pokey/pokey_poly.h"

using namespace pokey_detail;

namespace {

// A bulk advance covers at most this many cycles, which keeps the resampler's sums in range.
constexpr uint64_t max_bulk = 1u << 20;

}  // namespace

// The quotient is estimated in floating point and corrected in integers, so it is exact for
// every accumulator the resampler can hold.
int64_t pokey_detail::scaled_average(int64_t acc, uint64_t den) {
  const uint64_t m = static_cast<uint64_t>(acc < 0 ? -acc : acc);
  const uint64_t num = m * 131072 + den;  // floor((2 * 65536 * m + den) / (2 * den))
  const uint64_t d2 = 2 * den;
  uint64_t q = static_cast<uint64_t>(static_cast<double>(num) / static_cast<double>(d2));
  int64_t r = static_cast<int64_t>(num - q * d2);
  while (r < 0) {
    --q;
    r += static_cast<int64_t>(d2);
  }
  while (r >= static_cast<int64_t>(d2)) {
    ++q;
    r -= static_cast<int64_t>(d2);
  }
  return acc < 0 ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

namespace {

int16_t filtered_sample(const pokey_state& s, int64_t d) {
  const int64_t v = (((int64_t{s.gain} * d) >> 16) + 0x8000) >> 16;
  return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

// Appends a sample to the ring, dropping the oldest one (an overrun) when it is full.
[[gnu::always_inline]] inline void push_sample(pokey_state& s, int16_t sample) {
  if (s.ring_count == pokey_ring_size) {
    s.ring_read = (s.ring_read + 1) & (pokey_ring_size - 1);
    --s.ring_count;
    ++s.ring_overruns;
  }
  s.ring[(s.ring_read + s.ring_count) & (pokey_ring_size - 1)] = sample;
  ++s.ring_count;
}

// The same for `n` copies: only the last ring-full of them can stay.
void push_samples(pokey_state& s, int16_t sample, uint64_t n) {
  constexpr uint32_t mask = pokey_ring_size - 1;
  const uint64_t total = s.ring_count + n;
  const uint32_t kept = static_cast<uint32_t>(std::min<uint64_t>(total, pokey_ring_size));
  // Sample j goes to (ring_read + ring_count + j) & mask: two runs, up to the end and from 0.
  const uint64_t skip = n > pokey_ring_size ? n - pokey_ring_size : 0;
  const uint32_t from = static_cast<uint32_t>((s.ring_read + s.ring_count + skip) & mask);
  const uint32_t count = static_cast<uint32_t>(n - skip);
  const uint32_t first = std::min<uint32_t>(count, pokey_ring_size - from);
  std::fill_n(s.ring + from, first, sample);
  std::fill_n(s.ring, count - first, sample);
  s.ring_overruns += total - kept;
  s.ring_read = static_cast<uint32_t>((s.ring_read + (total - kept)) & mask);
  s.ring_count = kept;
}

// Ends one output sample whose level average is `a` (16.16): DC-blocking filter, gain, ring.
// Kept inside the resampler: as a call it costs the caller its registers.
[[gnu::always_inline]] inline void emit_sample(pokey_state& s, int64_t a) {
  const int64_t d = a - s.dc_state;
  s.dc_state += (int64_t{s.dc_coef} * d) >> 30;
  push_sample(s, filtered_sample(s, d));
}

// `n` samples at one level. Once the filter no longer moves at this level, every further
// sample is the same.
void emit_samples(pokey_state& s, int64_t a, uint64_t n) {
  for (; n > 0; --n) {
    const int64_t d = a - s.dc_state;
    const int64_t step = (int64_t{s.dc_coef} * d) >> 30;
    if (step == 0) {
      push_samples(s, filtered_sample(s, d), n);
      return;
    }
    s.dc_state += step;
    push_sample(s, filtered_sample(s, d));
  }
}

// Area-average resampling: every half cycle carries `rate` units of time at the current level;
// a sample ends exactly where 2 * clock units have gathered.
void resample(pokey_state& s, uint64_t half_cycles) {
  uint64_t amount = half_cycles * s.rate;
  const uint64_t full = 2 * uint64_t{s.clock};
  if (s.res_pos + amount >= full) {
    const uint64_t take = full - s.res_pos;
    if (take == full) {  // a whole sample at one level: its average is the level itself
      emit_sample(s, int64_t{s.level} * 65536);
    } else {
      s.res_acc += int64_t{s.level} * static_cast<int64_t>(take);
      emit_sample(s, scaled_average(s.res_acc, full));
    }
    amount -= take;
    if (amount >= full) {
      const uint64_t whole = amount / full;
      emit_samples(s, int64_t{s.level} * 65536, whole);
      amount -= whole * full;
    }
    s.res_pos = 0;
    s.res_acc = 0;
  }
  s.res_pos += amount;
  s.res_acc += int64_t{s.level} * static_cast<int64_t>(amount);
}

void reload_now(pokey_state& s, int c) {
  reload(s, c);
  if (fast(s, c)) s.counter[c] -= 3;
  s.reload_delay[c] = 0;
}

// A joined low half that ran out before its high half starts a full 256-step round.
void wrap(pokey_state& s, int c) {
  if (fast(s, c)) {
    s.counter[c] = 253;
  } else {
    s.tick_count[c] = 256;
    s.counter[c] = s.running ? 255 * s.base + next_tick(s) : 256 * s.base;
  }
  s.reload_delay[c] = 0;
}

void realign_ticks(pokey_state& s) {
  if (s.tick64_time != 0 && s.tick64_time <= s.cycle) s.tick64_time += 28 * ((s.cycle - s.tick64_time) / 28 + 1);
  if (s.tick15_time != 0 && s.tick15_time <= s.cycle) s.tick15_time += 114 * ((s.cycle - s.tick15_time) / 114 + 1);
}

void step_cycle(pokey_state& s) {
  // 1. Output of the cycle's two halves; a pending high-pass latch takes effect mid-cycle.
  if ((s.hp_delay[0] | s.hp_delay[1]) == 0) {
    resample(s, 2);
  } else {
    for (int half = 0; half < 2; ++half) {
      resample(s, 1);
      for (int i = 0; i < 2; ++i) {
        if (s.hp_delay[i] == 0 || --s.hp_delay[i] != 0) continue;
        if (s.hp[i] != s.out[i]) {
          s.hp[i] = s.out[i];
          recompute_level(s);
        }
      }
    }
  }

  // 2-3. (The polynomial step is owed until something reads the counters.)
  ++s.cycle;
  ++s.poly_lag;

  // 4. Timers, in the order 1, 2, 4, 3.
  bool expired[4] = {false, false, false, false};
  unsigned events = 0;
  for (int c : timer_order) {
    const bool delayed = s.reload_delay[c] != 0;
    if (delayed && --s.reload_delay[c] == 0) expired[c] = true;
    if (delayed || !active(s, c)) continue;
    if (s.counter[c] > 1) {
      --s.counter[c];
    } else {
      s.counter[c] = s.period[c];
      s.reload_delay[c] = 3;
      events |= 1u << event_bit[c];
    }
  }

  // 5. Reloads once the delay has run out; a joined pair reloads both halves when its high
  // half expires.
  if (expired[0] | expired[1] | expired[2] | expired[3]) {
    const bool join12 = joined(s, 0), join34 = joined(s, 2);
    if (expired[1] && join12) reload_now(s, 0);
    else if (expired[0]) join12 ? wrap(s, 0) : reload_now(s, 0);
    if (expired[1]) reload_now(s, 1);
    if (expired[3]) reload_now(s, 3);
    if (expired[3] && join34) reload_now(s, 2);
    else if (expired[2]) join34 ? wrap(s, 2) : reload_now(s, 2);
  }

  // 6.
  if (s.running) realign_ticks(s);

  // 7. Outputs follow their timer events four cycles late.
  s.event_line = ((s.event_line << 4) | events) & 0xFFFFF;
  bool changed = false;
  if (s.stimer_delay != 0 && --s.stimer_delay == 0) {
    for (uint8_t& o : s.out) {
      changed |= o != 1;
      o = 1;
    }
  }
  if (const unsigned due = s.event_line >> 16; due != 0) {
    for (int c = 0; c < 4; ++c) {
      // Anything but a pure tone reads the polynomial histories.
      if ((due & (1u << event_bit[c])) != 0 && !pure_tone(s.audc[c])) {
        settle_poly(s);
        break;
      }
    }
    for (int c = 0; c < 4; ++c) {
      if ((due & (1u << event_bit[c])) == 0) continue;
      const uint8_t ctl = s.audc[c];
      if ((ctl & 0x80) == 0 && ((s.hist5 >> (c + 1)) & 1) == 0) continue;
      const uint8_t o = (ctl & 0x20) ? uint8_t(s.out[c] ^ 1) : uint8_t((((ctl & 0x40) ? s.hist4 : s.hist17) >> c) & 1);
      changed |= o != s.out[c];
      s.out[c] = o;
    }
  }
  const bool ev3 = (events & (1u << event_bit[2])) != 0;
  const bool ev4 = (events & (1u << event_bit[3])) != 0;
  if ((s.audctl & ctl_hp1) == 0) {
    changed |= s.hp[0] != 1;
    s.hp[0] = 1;
    s.hp_delay[0] = 0;
  } else if (ev3) {
    s.hp_delay[0] = 5;
  }
  if ((s.audctl & ctl_hp2) == 0) {
    changed |= s.hp[1] != 1;
    s.hp[1] = 1;
    s.hp_delay[1] = 0;
  } else if (ev4) {
    s.hp_delay[1] = 5;
  }
  if (changed) recompute_level(s);
}

// Channels whose timers count, and those of them that may run free (a first sieve: plan_free
// checks again). Both follow from a few register values and stay the same for a whole run;
// the chip keeps them with the values they came from.
struct run_masks {
  unsigned counting;
  unsigned free_ok;
};

run_masks masks_of(pokey_state& s) {
  uint32_t audc;
  std::memcpy(&audc, s.audc, sizeof audc);
  // Fast low halves need a period of 6 cycles or more (AUDF 2 or more) to run free.
  const uint64_t key = (uint64_t{1} << 63) | uint64_t{audc} << 16 | uint64_t{s.audctl} << 8 | (s.running ? 1u : 0u) |
                       (s.audf[0] >= 2 ? 2u : 0u) | (s.audf[2] >= 2 ? 4u : 0u);
  if (key != s.mask_key) {
    s.mask_key = key;
    s.counting_mask = s.free_mask = 0;
    for (int c = 0; c < 4; ++c) {
      if (!active(s, c)) continue;
      s.counting_mask = static_cast<uint8_t>(s.counting_mask | 1u << c);
      if (free_candidate(s, c)) s.free_mask = static_cast<uint8_t>(s.free_mask | 1u << c);
    }
  }
  return {s.counting_mask, s.free_mask};
}

// Cycles that may be covered at once (at most `limit`): up to one cycle before the first cycle
// in which anything happens: an underflow, the end of a reload delay, an event reaching the
// outputs, the STIMER or a high-pass latch. (The keyboard scanner, which would also stop at
// 15 kHz ticks, is not part of this model: nothing reads it, so it cannot change the output.)
// Free-running channels do not limit the advance; they are marked in `freed` with their plans
// in `runs` (those in `planned` are there already).
uint64_t bulk_limit(const pokey_state& s, const run_masks& m, uint64_t limit, free_run (&runs)[4], unsigned planned,
                    unsigned& freed) {
  freed = 0;
  // A filter switched off resets its flip-flop on the next cycle.
  if ((s.audctl & ctl_hp1) == 0 && (s.hp[0] != 1 || s.hp_delay[0] != 0)) return 0;
  if ((s.audctl & ctl_hp2) == 0 && (s.hp[1] != 1 || s.hp_delay[1] != 0)) return 0;
  unsigned counting = m.counting, quiet = m.free_ok;
  uint32_t delays;
  std::memcpy(&delays, s.reload_delay, sizeof delays);
  const uint32_t line = s.event_line & 0xFFFF;  // events not yet at the outputs
  if ((delays | line | s.stimer_delay | s.hp_delay[0] | s.hp_delay[1]) != 0) {
    // Nibble i of the event line (i = 0..3) reaches the outputs in cycle 4 - i.
    if (line != 0) {
      limit = std::min<uint64_t>(limit, 3 - static_cast<uint64_t>((31 - __builtin_clz(line)) >> 2));
      for (int c = 0; c < 4; ++c)
        if (line & (0x1111u << event_bit[c])) quiet &= ~(1u << c);
    }
    for (int c = 0; c < 4; ++c) {
      if (s.reload_delay[c] == 0) continue;
      limit = std::min<uint64_t>(limit, s.reload_delay[c] - 1u);
      counting &= ~(1u << c);
    }
    if (s.stimer_delay != 0) {
      limit = std::min<uint64_t>(limit, s.stimer_delay - 1u);
      quiet = 0;
    }
    // A high-pass countdown counts half cycles and latches in cycle ceil(d / 2).
    for (const uint8_t d : s.hp_delay)
      if (d != 0) limit = std::min<uint64_t>(limit, (d + 1u) / 2 - 1);
    if (limit == 0) return 0;
  }
  quiet &= counting;
  for (unsigned b = counting & ~quiet; b != 0; b &= b - 1)
    limit = std::min<uint64_t>(limit, s.counter[__builtin_ctz(b)] - 1u);
  // Letting a channel run free pays only when it would cut a long enough advance short. A plan
  // carried on from the advance before still holds.
  for (unsigned b = quiet; b != 0; b &= b - 1) {
    const int c = __builtin_ctz(b);
    if (s.counter[c] - 1u >= limit) continue;
    if (limit >= 16 && ((planned & (1u << c)) != 0 || plan_free(s, c, runs[c]))) freed |= 1u << c;
    else limit = std::min<uint64_t>(limit, s.counter[c] - 1u);
  }
  return limit;
}

// Resamples up to cycle `end` while the outputs of the free-running channels in `heard`
// change: each underflow reaches the output in the cycle four later, after that cycle's output.
[[gnu::noinline]] void resample_heard(pokey_state& s, uint64_t end, const free_run (&runs)[4], unsigned heard) {
  uint64_t due[4], t = s.cycle;
  for (unsigned b = heard; b != 0; b &= b - 1) due[__builtin_ctz(b)] = runs[__builtin_ctz(b)].first + 4;
  for (;;) {
    uint64_t next = end + 1;
    for (unsigned b = heard; b != 0; b &= b - 1) next = std::min(next, due[__builtin_ctz(b)]);
    if (next > end) break;
    resample(s, 2 * (next - t));
    t = next;
    bool changed = false;
    for (unsigned b = heard; b != 0; b &= b - 1) {
      const int c = __builtin_ctz(b);
      if (due[c] != next) continue;
      const uint8_t o = output_after(s, runs[c], c, next, s.out[c]);
      changed |= o != s.out[c];
      s.out[c] = o;
      due[c] = next - 4 == runs[c].first ? runs[c].second + 4 : next + runs[c].period;
    }
    if (changed) recompute_level(s);
  }
  resample(s, 2 * (end - t));
}

// Channels in `freed` have been caught up already, and the output resampled if `resampled`.
void bulk_advance(pokey_state& s, const run_masks& m, uint64_t k, unsigned freed, bool resampled) {
  if (!resampled) resample(s, 2 * k);
  s.cycle += k;
  s.poly_lag += k;
  for (int c = 0; c < 4; ++c) {
    if (s.reload_delay[c] != 0) s.reload_delay[c] = static_cast<uint8_t>(s.reload_delay[c] - k);
    else if ((m.counting & ~freed) & (1u << c)) s.counter[c] -= static_cast<uint32_t>(k);
  }
  s.event_line = k >= 5 ? 0 : (s.event_line << (4 * k)) & 0xFFFFF;
  if (s.stimer_delay != 0) s.stimer_delay = static_cast<uint8_t>(s.stimer_delay - k);
  for (uint8_t& d : s.hp_delay)
    if (d != 0) d = static_cast<uint8_t>(d - 2 * k);
  if (s.running) realign_ticks(s);
  s.bulk_cycles += k;
}

}  // namespace

void pokey_run(pokey_state& s, uint64_t cycles) {
  if ((s.skctl & 0x30) != 0) {  // serial modes: no bulk advance
    for (; cycles > 0; --cycles) step_cycle(s);
    settle_poly(s);
    return;
  }
  const run_masks m = masks_of(s);
  unsigned audible = 0;  // channels whose outputs change the level
  for (int c = 0; c < 4; ++c)
    if (!unheard(s.audc[c])) audible |= 1u << c;
  free_run runs[4];
  unsigned freed = 0;
  while (cycles > 0) {
    uint64_t end = s.cycle + bulk_limit(s, m, std::min(cycles, max_bulk), runs, freed, freed);
    if (freed != 0) {
      // End where no free-running channel is in the middle of an underflow.
      for (uint64_t before = ~end; before != end;) {
        before = end;
        for (int c = 0; c < 4; ++c)
          if (freed & (1u << c)) end = quiet_end(runs[c], end);
      }
    }
    const uint64_t k = end - s.cycle;
    if (k >= 1) {
      const unsigned heard = freed & audible;
      if (heard != 0) resample_heard(s, end, runs, heard);
      for (int c = 0; c < 4; ++c)
        if (freed & (1u << c)) apply_free(s, c, runs[c], end, (heard & (1u << c)) != 0);
      bulk_advance(s, m, k, freed, heard != 0);
      cycles -= k;
    } else {
      step_cycle(s);
      freed = 0;  // the plans may not survive the cycle
      --cycles;
    }
  }
  settle_poly(s);
}

void pokey_run_stepwise(pokey_state& s, uint64_t cycles) {
  // The reference: counters stepped on every cycle, as the hardware does.
  for (; cycles > 0; --cycles) {
    step_cycle(s);
    if (s.poly_lag != 0) {  // at most this cycle's step is owed
      s.poly_lag = 0;
      step_poly(s);
    }
  }
}

// POKEY: free-running channels (see pokey_internal.h) caught up in closed form at the end of
// a bulk advance. Silent ones keep counting and changing their outputs, which shows when the
// volume comes back; the outputs of the others change the level, which the bulk advance
// follows in its resampling, underflow by underflow.
#include <algorithm>

#include "machine/chips/pokey/pokey_internal.h"
#include "machine/chips/pokey/pokey_poly.h"

namespace pokey_detail {
namespace {

// The counters as they stand after the polynomial step of cycle `at` (at least the chip's
// settled cycle), run ahead on a copy.
poly_counters poly_at(const pokey_state& s, uint64_t at) {
  poly_counters p = load_poly(s);
  advance_poly(p, s.running, (s.audctl & ctl_poly9) != 0, at - (s.cycle - s.poly_lag));
  return p;
}

// Histories are read from the cycle tables once eight cycles have passed on the cycles.
bool from_tables(const free_run& r, uint64_t at) { return at >= r.steady + 8; }

// Output bit `bit` of the 5-bit counter's history after the step of cycle `at`.
unsigned hist5_bit(const pokey_state& s, const free_run& r, uint64_t at, int bit) {
  const uint8_t h =
      from_tables(r, at) ? p5_history(static_cast<uint64_t>(r.p5_place) + (at - r.steady)) : poly_at(s, at).hist5;
  return (h >> bit) & 1;
}

// Output bit c of the 4-bit or 17-bit (9-bit) counter's history after the step of cycle `at`.
uint8_t sample_bit(const pokey_state& s, const free_run& r, int c, uint64_t at) {
  const bool four = (s.audc[c] & 0x40) != 0;
  uint8_t h;
  if (from_tables(r, at)) {
    const uint64_t i = static_cast<uint64_t>(r.sample_place) + (at - r.steady);
    h = four ? p4_history(i) : wide_history((s.audctl & ctl_poly9) != 0, i);
  } else {
    const poly_counters p = poly_at(s, at);
    h = four ? p.hist4 : p.hist17;
  }
  return static_cast<uint8_t>((h >> c) & 1);
}

}  // namespace

uint8_t output_after(const pokey_state& s, const free_run& r, int c, uint64_t due, uint8_t out) {
  const uint8_t ctl = s.audc[c];
  if ((ctl & 0x80) == 0 && hist5_bit(s, r, due, c + 1) == 0) return out;  // not clocked
  return (ctl & 0x20) ? static_cast<uint8_t>(out ^ 1) : sample_bit(s, r, c, due);
}

bool plan_free(const pokey_state& s, int c, free_run& r) {
  const uint8_t ctl = s.audc[c];
  if (!free_candidate(s, c) || s.reload_delay[c] != 0 || s.stimer_delay != 0) return false;
  if ((s.event_line & (0x1111u << event_bit[c])) != 0) return false;  // an event on its way
  r.first = s.cycle + s.counter[c];
  if (fast(s, c)) {
    r.period = s.period[c];
    r.second = r.first + r.period;
  } else {
    // The reload three cycles after an underflow waits for the next base tick; from the
    // second underflow on they all fall on ticks.
    r.ticks = std::max<uint32_t>(1, ceil_div(s.period[c], s.base));
    const uint64_t reload_at = r.first + 3;
    r.second = reload_at + next_tick_at(s, reload_at) + uint64_t{r.ticks - 1} * s.base;
    r.period = uint64_t{r.ticks} * s.base;
  }
  if (pure_tone(ctl)) return true;  // reads no counter
  // Find the counters' places once the latches have settled (and a counter just out of
  // nine-bit mode has stepped into its cycle).
  const bool nine = (s.audctl & ctl_poly9) != 0;
  poly_counters p = load_poly(s);
  r.steady = s.cycle - s.poly_lag;
  for (int i = 0;; ++i, ++r.steady) {
    if (steady(p, s.running, nine)) {
      r.p5_place = p5_place(p.r.p5);
      r.sample_place = (ctl & 0x40) ? p4_place(p.r.p4) : wide_place(p.r, nine);
      if (r.p5_place >= 0 && r.sample_place >= 0) return true;
    }
    if (i == 3) return false;  // a lock-up state
    step_poly(p, s.running, nine);
  }
}

uint64_t quiet_end(const free_run& r, uint64_t end) {
  // An underflow at u keeps the channel busy up to u + 4, when its output changes.
  for (;;) {
    if (end < r.first) return end;
    const uint64_t last = end < r.second ? r.first : r.second + (end - r.second) / r.period * r.period;
    if (end - last >= 5) return end;
    end = last - 1;
  }
}

namespace {

// The output after the first m underflows of `r`, each reaching the output four cycles later.
void update_output(pokey_state& s, int c, const free_run& r, uint64_t m) {
  auto at = [&](uint64_t j) { return j == 1 ? r.first : r.second + (j - 2) * r.period; };
  const uint8_t ctl = s.audc[c];
  if (pure_tone(ctl)) {  // toggles every time
    s.out[c] ^= static_cast<uint8_t>(m & 1);
    return;
  }
  if (ctl & 0x80) {  // clocked every time, takes a polynomial bit
    s.out[c] = sample_bit(s, r, c, at(m) + 4);
    return;
  }
  // Clocked only when the 5-bit counter says so. From the third underflow on the due cycles
  // are far enough past the settling for the counter's table, which repeats every 31 cycles.
  auto clocked = [&](uint64_t j) { return hist5_bit(s, r, at(j) + 4, c + 1); };
  if (ctl & 0x20) {  // toggles when clocked: count them
    unsigned count = clocked(1) + (m >= 2 ? clocked(2) : 0);
    if (m >= 3) {
      const uint64_t n = m - 2;
      if (r.period % 31 == 0) {
        count += static_cast<unsigned>((n & 1) * clocked(3));
      } else {
        // 31 consecutive underflows meet each place of the counter once.
        unsigned ones = 0;
        for (uint64_t i = 0; i < 31; ++i) ones += (p5_history(i) >> (c + 1)) & 1;
        count += static_cast<unsigned>(((n / 31) & 1) * ones);
        for (uint64_t j = 3; j < 3 + n % 31; ++j) count += clocked(j);
      }
    }
    s.out[c] ^= static_cast<uint8_t>(count & 1);
    return;
  }
  // Takes a polynomial bit when clocked: the last clocked underflow decides.
  const uint64_t lowest = m > 33 ? m - 30 : 3;
  for (uint64_t j = m; j >= lowest && j >= 3; --j)
    if (clocked(j)) {
      s.out[c] = sample_bit(s, r, c, at(j) + 4);
      return;
    }
  for (uint64_t j = std::min<uint64_t>(m, 2); j >= 1; --j)
    if (clocked(j)) {
      s.out[c] = sample_bit(s, r, c, at(j) + 4);
      return;
    }
}

}  // namespace

void apply_free(pokey_state& s, int c, free_run& r, uint64_t end, bool followed) {
  if (end < r.first) {
    s.counter[c] -= static_cast<uint32_t>(end - s.cycle);
    return;
  }
  const uint64_t m = end < r.second ? 1 : 2 + (end - r.second) / r.period;  // underflows
  const uint64_t next = m == 1 ? r.second : r.second + (m - 1) * r.period;
  s.counter[c] = static_cast<uint32_t>(next - end);
  if (!fast(s, c)) s.tick_count[c] = r.ticks;
  if (!followed) update_output(s, c, r, m);
  r.first = next;  // from here on every underflow is a period after the one before
  r.second = next + r.period;
}

}  // namespace pokey_detail

// Field-by-field comparison of two POKEY states, for the bulk-advance equivalence tests.
#pragma once

#include <sstream>
#include <string>

#include "machine/chips/pokey/pokey.h"

// Every mismatching field as "name: a != b"; empty when the chips are in the same state.
// bulk_cycles is a statistic of how the chip was run and is left out.
inline std::string pokey_state_diff(const pokey_state& a, const pokey_state& b) {
  std::ostringstream o;
  // Every value is widened to long long, so uint8_t fields such as out print as numbers and not as
  // characters. Two different 64-bit counters stay different after the cast, so no mismatch is
  // lost there.
  auto cmp = [&](const char* name, long long x, long long y) {
    if (x != y) o << name << ": " << x << " != " << y << "\n";
  };
  for (int c = 0; c < 4; ++c) {
    // Names count channels from 1, so index 0 reports as "audf1". The temporary string lives until
    // its cmp call returns, which is long enough because cmp streams the name at once.
    const std::string n = std::to_string(c + 1);
    cmp(("audf" + n).c_str(), a.audf[c], b.audf[c]);
    cmp(("audc" + n).c_str(), a.audc[c], b.audc[c]);
    cmp(("period" + n).c_str(), a.period[c], b.period[c]);
    cmp(("counter" + n).c_str(), a.counter[c], b.counter[c]);
    cmp(("tick_count" + n).c_str(), a.tick_count[c], b.tick_count[c]);
    cmp(("reload_delay" + n).c_str(), a.reload_delay[c], b.reload_delay[c]);
    cmp(("out" + n).c_str(), a.out[c], b.out[c]);
  }
  for (int i = 0; i < 2; ++i) {
    cmp(i ? "hp2" : "hp1", a.hp[i], b.hp[i]);
    cmp(i ? "hp_delay2" : "hp_delay1", a.hp_delay[i], b.hp_delay[i]);
  }
  cmp("audctl", a.audctl, b.audctl);
  cmp("skctl", a.skctl, b.skctl);
  cmp("running", a.running, b.running);
  cmp("base", a.base, b.base);
  cmp("event_line", a.event_line, b.event_line);
  cmp("stimer_delay", a.stimer_delay, b.stimer_delay);
  cmp("p4", a.p4, b.p4);
  cmp("p5", a.p5, b.p5);
  cmp("poly_a", a.poly_a, b.poly_a);
  cmp("poly_b", a.poly_b, b.poly_b);
  cmp("poly_c", a.poly_c, b.poly_c);
  cmp("hold", a.hold, b.hold);
  cmp("nine_bit", a.nine_bit, b.nine_bit);
  cmp("nine_bit_prev", a.nine_bit_prev, b.nine_bit_prev);
  cmp("hist4", a.hist4, b.hist4);
  cmp("hist5", a.hist5, b.hist5);
  cmp("hist17", a.hist17, b.hist17);
  // The reference leaves poly_lag at 0 after reset, so a model compared with it must show 0 here
  // too.
  cmp("poly_lag", static_cast<long long>(a.poly_lag), static_cast<long long>(b.poly_lag));
  cmp("cycle", static_cast<long long>(a.cycle), static_cast<long long>(b.cycle));
  cmp("tick64_time", static_cast<long long>(a.tick64_time), static_cast<long long>(b.tick64_time));
  cmp("tick15_time", static_cast<long long>(a.tick15_time), static_cast<long long>(b.tick15_time));
  cmp("level", a.level, b.level);
  cmp("res_pos", static_cast<long long>(a.res_pos), static_cast<long long>(b.res_pos));
  cmp("res_acc", a.res_acc, b.res_acc);
  cmp("dc_state", a.dc_state, b.dc_state);
  cmp("ring_read", a.ring_read, b.ring_read);
  cmp("ring_count", a.ring_count, b.ring_count);
  cmp("ring_overruns", static_cast<long long>(a.ring_overruns), static_cast<long long>(b.ring_overruns));
  // The whole ring is compared, including slots already read, so a stale sample left in a
  // different slot counts as a difference. Reporting stops at the first one: a shifted ring would
  // otherwise print a line for nearly each slot.
  for (int i = 0; i < pokey_ring_size; ++i)
    if (a.ring[i] != b.ring[i]) {
      o << "ring[" << i << "]: " << a.ring[i] << " != " << b.ring[i] << "\n";
      break;
    }
  return o.str();
}

// 6532 RIOT ports, edge detection and interval timer.
#include "machine/chips/riot.h"

#include <cstring>

namespace {

// Indexed by the low two select bits of a timer write.
constexpr uint8_t prescaler_shift[4] = {0, 3, 6, 10};  // divide by 1, 8, 64, 1024

// Bit 7 comes from the output register where the direction bit is 1 and from the input pins where
// it is 0, so a port write can raise the flag as well as a pin change. Level and edge_positive
// share the 0x80/0 coding, so one compare tests the direction of the edge.
void check_pa7(riot_state& r) {
  const uint8_t level = static_cast<uint8_t>(((r.ddr_a & r.or_a) | (~r.ddr_a & r.in_a)) & 0x80);
  if (level != r.pa7_last && level == r.edge_positive) r.flags |= riot_flag_pa7;
  r.pa7_last = level;
}

// The counter as a read shows it: the prescaled count while counting, the cycle count after expiry
// (low 8 bits), 0 when stopped.
uint8_t timer_count(const riot_state& r, uint64_t t) {
  // Assumes the timer has been polled up to t; the clamp to 0 covers a target already reached.
  if (r.timer_state == 0) return 0;
  const uint64_t remaining = r.timer_target > t ? r.timer_target - t : 0;
  return static_cast<uint8_t>(r.timer_state == 1 ? remaining >> r.shift : remaining);
}

// The timer flag survives a read or write only in the cycle the expired counter shows 0xFF.
void clear_timer_flag(riot_state& r, uint64_t t) {
  if (!(r.timer_state == 2 && timer_count(r, t) == 0xFF)) r.flags &= static_cast<uint8_t>(~riot_flag_timer);
}

}  // namespace

// Clears the callbacks too, so they must be set afterwards. The timer stays stopped until a reset
// or a timer write.
void riot_init(riot_state& r) { std::memset(static_cast<void*>(&r), 0, sizeof r); }

void riot_reset(riot_state& r, uint64_t t) {
  r.in_a = r.or_a = r.ddr_a = 0;
  r.in_b = r.or_b = r.ddr_b = 0;
  r.flags = 0;
  r.enables = 0;
  r.edge_positive = 0;
  r.pa7_last = 0;
  r.shift = 10;
  r.timer_state = 1;
  // 0x40000 is 256 << 10: a read at t shows 0 (the low byte of 256), one cycle later 255.
  r.timer_target = t + 0x40000;
}

// Needs t >= timer_target, or the unsigned difference wraps. With target 100 and t 700 the step is
// (600 / 256 + 1) * 256 = 768, giving 868. Later wraps leave the flag alone.
void riot_timer_underflow(riot_state& r, uint64_t t) {
  if (r.timer_state == 1) {
    r.flags |= riot_flag_timer;
    r.timer_state = 2;
  }
  // After expiry the counter wraps every 256 cycles.
  r.timer_target += ((t - r.timer_target) / 256 + 1) * 256;
}

uint8_t riot_read(riot_state& r, unsigned select, uint64_t t) {
  riot_timer_poll(r, t);
  select &= 0x1F;
  if (select & 0x04) {
    if (select & 0x01) {
      // Copied first, since the read itself clears the PA7 flag; the timer flag stays.
      const uint8_t f = r.flags;
      r.flags &= static_cast<uint8_t>(~riot_flag_pa7);
      return f;
    }
    const uint8_t value = timer_count(r, t);
    // Even a read sets the timer interrupt enable, from select bit 3.
    r.enables = static_cast<uint8_t>((r.enables & ~riot_flag_timer) | ((select & 0x08) ? riot_flag_timer : 0));
    if (!(r.timer_state == 2 && value == 0xFF)) r.flags &= static_cast<uint8_t>(~riot_flag_timer);
    return value;
  }
  if (select & 0x02) {
    if (select & 0x01) return r.ddr_b;
    if (r.callbacks.read_b) r.in_b = r.callbacks.read_b(r.callbacks.context);
    return static_cast<uint8_t>((r.ddr_b & r.or_b) | (~r.ddr_b & r.in_b));
  }
  if (select & 0x01) return r.ddr_a;
  if (r.callbacks.read_a) {
    r.in_a = r.callbacks.read_a(r.callbacks.context);
    // Fresh pins may bring an edge, so a port A read can raise the PA7 flag.
    check_pa7(r);
  }
  return static_cast<uint8_t>((r.ddr_a & r.or_a) | (~r.ddr_a & r.in_a));
}

void riot_write(riot_state& r, unsigned select, uint8_t value, uint64_t t) {
  riot_timer_poll(r, t);
  select &= 0x1F;
  if (select & 0x04) {
    if (select & 0x10) {
      r.shift = prescaler_shift[select & 3];
      r.enables = static_cast<uint8_t>((r.enables & ~riot_flag_timer) | ((select & 0x08) ? riot_flag_timer : 0));
      // Must precede the new state, because it tests the old count.
      clear_timer_flag(r, t);
      r.timer_state = 1;
      // Value 5 at divide by 8 expires at t + 41; a read at t gives 41 >> 3 = 5.
      r.timer_target = t + (static_cast<uint64_t>(value) << r.shift) + 1;
    } else {
      r.enables = static_cast<uint8_t>((r.enables & ~riot_flag_pa7) | ((select & 0x02) ? riot_flag_pa7 : 0));
      r.edge_positive = (select & 0x01) ? 0x80 : 0;
    }
    return;
  }
  if (select & 0x02) {
    if (select & 0x01) {
      r.ddr_b = value;
    } else {
      r.or_b = value;
      if (r.callbacks.write_b) r.callbacks.write_b(r.callbacks.context, value);
    }
    return;
  }
  if (select & 0x01) {
    r.ddr_a = value;
  } else {
    r.or_a = value;
    if (r.callbacks.write_a) r.callbacks.write_a(r.callbacks.context, value);
  }
  // Direction changes can move PA7 too.
  check_pa7(r);
}

void riot_set_port_a_inputs(riot_state& r, uint8_t value, uint8_t mask) {
  r.in_a = static_cast<uint8_t>((value & mask) | (r.in_a & ~mask));
  check_pa7(r);
}

// Unlike riot_read, ignores output bits and calls no callback.
uint8_t riot_port_a_pins(const riot_state& r) { return r.in_a; }

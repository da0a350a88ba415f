// 6532 RIOT (RAM, I/O, timer): two 8-bit ports with data direction, PA7 edge detection and an
// interval timer with four prescalers. The 128 bytes of RAM are plain memory of the host CPU.
//
// Time is the host CPU's cycle count, passed to every timed call. Register select is the low
// five address bits (A0-A4).
#pragma once

#include <cstdint>

enum : uint8_t {
  riot_flag_timer = 0x80,  // interrupt flag / enable: timer expired
  riot_flag_pa7 = 0x40,    // interrupt flag / enable: PA7 edge
};

struct riot_callbacks {
  uint8_t (*read_a)(void* context);               // port A pins; null = use in_a as set
  void (*write_a)(void* context, uint8_t value);  // port A output register written
  uint8_t (*read_b)(void* context);
  void (*write_b)(void* context, uint8_t value);
  void* context;
};

struct riot_state {
  uint8_t in_a, or_a, ddr_a;  // port A input pins, output register, direction (1 = output)
  uint8_t in_b, or_b, ddr_b;  // port B
  uint8_t flags;              // interrupt flags: bit 7 timer, bit 6 PA7 edge
  uint8_t enables;            // interrupt enables: bit 7 timer, bit 6 PA7 edge
  uint8_t edge_positive;      // 0x80 = PA7 interrupt on a rising edge, 0 = falling
  uint8_t pa7_last;           // last PA7 level (0x80 or 0)
  uint8_t shift;              // prescaler as a shift: 0, 3, 6 or 10
  int timer_state;            // 0 stopped, 1 counting, 2 expired (counting every cycle)
  uint64_t timer_target;      // cycle of the next underflow
  riot_callbacks callbacks;
};

// All fields and callbacks zero.
void riot_init(riot_state& r);

// Machine reset: ports, directions, flags, enables, edge select and PA7 level 0; the timer runs a
// full count at divide-by-1024 from t.
void riot_reset(riot_state& r, uint64_t t);

// Register read / write at select (address & 0x1F); both bring the timer up to t first.
uint8_t riot_read(riot_state& r, unsigned select, uint64_t t);
void riot_write(riot_state& r, unsigned select, uint8_t value, uint64_t t);

// The timer has reached its target by t: flag the expiry, step the target past t.
void riot_timer_underflow(riot_state& r, uint64_t t);

// Brings the timer up to t (sets the timer flag when it expires). Inline: a host may poll it
// before every instruction.
inline void riot_timer_poll(riot_state& r, uint64_t t) {
  if (r.timer_state != 0 && t >= r.timer_target) riot_timer_underflow(r, t);
}

// The interrupt output: 1 when an enabled flag is set.
inline uint32_t riot_irq(const riot_state& r) { return (r.flags & r.enables) != 0 ? 1 : 0; }

// Drives the port A input pins in mask to value, then checks for a PA7 edge.
void riot_set_port_a_inputs(riot_state& r, uint8_t value, uint8_t mask);

// Port A input pins as stored.
uint8_t riot_port_a_pins(const riot_state& r);

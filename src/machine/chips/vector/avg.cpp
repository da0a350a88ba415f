// Analog vector generator: the PROM-driven step loop and its eight handlers.
#include "machine/chips/vector/avg.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// One timer shift of normalisation or binary scaling: timer = (timer >> 1) | 0x4000 | short_bit,
// with short_bit 0x80 for SVEC. n shifts at once give (timer >> n) | timer_fill[short][n], the
// fill being the OR of (0x4000 | short_bit) >> i for i < n.
constexpr std::array<std::array<uint16_t, 17>, 2> make_timer_fill() {
  std::array<std::array<uint16_t, 17>, 2> fill{};
  for (int sv = 0; sv < 2; ++sv) {
    uint16_t t = 0;
    for (int n = 0; n <= 16; ++n) {
      fill[sv][n] = t;
      t = static_cast<uint16_t>((t >> 1) | 0x4000 | (sv ? 0x80 : 0));
    }
  }
  return fill;
}
constexpr auto timer_fill = make_timer_fill();

inline uint16_t timer_shift(uint16_t timer, unsigned n, unsigned short_vector) {
  return static_cast<uint16_t>((timer >> n) | timer_fill[short_vector][n]);
}

// Normalisation shifts a 13-bit delta allows: the count of leading bits 11..0 equal to the sign
// bit 12. Zeros shift in from the right, so a negative value stops after 12, zero never stops.
inline unsigned free_shifts(uint16_t v) {
  const unsigned sign = (v >> 12) & 1;
  const unsigned differ = (v ^ (sign ? 0x1FFFu : 0u)) & 0x0FFFu;
  if (differ == 0) return sign ? 12 : 16;
  return 11 - (31 - static_cast<unsigned>(std::countl_zero(differ)));
}

inline uint16_t shift_delta(uint16_t v, unsigned n) {
  return static_cast<uint16_t>((v & 0x1000) | ((static_cast<uint32_t>(v) << n) & 0x1FFF));
}

inline void append_point(avg_state& s, int32_t x, int32_t y, uint8_t colour, uint8_t intensity) {
  if (s.list.count >= vector_list_capacity) {
    ++s.dropped_points;
    return;
  }
  vector_point& p = s.list.points[s.list.count++];
  p.x = x;
  p.y = y;
  p.colour = colour;
  p.intensity = intensity;
}

// DAC input of a 13-bit delta: its top 10 bits, -512..511.
inline int32_t dac(uint16_t v) { return static_cast<int32_t>(((v ^ 0x1000u) & 0x1FFFu) >> 3) - 512; }

// The fields every step touches, kept in registers while the step loop runs.
struct hot_fields {
  uint16_t pc;
  uint8_t op;
  uint8_t halt;
};

// Strobe 3: halt flag, then draw (VCTR, SVEC) or centre (bit 2 opcodes). Returns the beam time.
uint32_t strobe3(avg_state& s, hot_fields& h) {
  const unsigned op = h.op;
  h.halt = op & 1;
  uint32_t cycles = 0;
  if ((op & 5) == 0) {
    cycles = (op & 2) ? 0x100u - (s.timer & 0xFFu) : 0x8000u - s.timer;
    s.timer = 0;
    const uint32_t sc = 255u - s.scale;
    // 32-bit wrapping products, shifted arithmetically.
    const int32_t mx = static_cast<int32_t>(static_cast<uint32_t>(dac(s.dvx)) * sc * cycles);
    const int32_t my = static_cast<int32_t>(static_cast<uint32_t>(dac(s.dvy)) * sc * cycles);
    s.x = static_cast<int32_t>(static_cast<uint32_t>(s.x) + static_cast<uint32_t>(mx >> 4));
    s.y = static_cast<int32_t>(static_cast<uint32_t>(s.y) - static_cast<uint32_t>(my >> 4));
    uint32_t z = ((s.int_latch >> 1) * static_cast<uint32_t>(s.intensity)) >> 3;
    if (z > 255) z = 255;
    append_point(s, s.x, s.y, s.colour & 7, static_cast<uint8_t>(z));
  } else if (op & 4) {
    cycles = 0x8000u - s.timer;
    s.timer = 0;
    s.x = beam_centre_x;
    s.y = beam_centre_y;
    append_point(s, s.x, s.y, 0, 0);
  }
  return cycles;
}

// Runs handler n on byte d just fetched; returns the extra vector-clock cycles.
inline uint32_t run_handler(avg_state& s, hot_fields& h, unsigned n, uint8_t d) {
  switch (n) {
    case 0:  // latch 0: low byte of DY (or of the operand)
      ++h.pc;
      s.dvy = static_cast<uint16_t>((s.dvy & 0x1F00) | d);
      return 0;
    case 1:  // latch 1: opcode byte
      ++h.pc;
      s.int_latch = 0;
      s.scale_select = (d >> 4) & 1;
      h.op = d >> 5;
      s.dvy = static_cast<uint16_t>((d & 0x1F) << 8);
      s.dvx = 0;
      return 0;
    case 2:  // latch 2: low byte of DX
      ++h.pc;
      s.dvx = static_cast<uint16_t>((s.dvx & 0x1F00) | d);
      return 0;
    case 3:  // latch 3: Z and the high bits of DX
      ++h.pc;
      s.int_latch = d >> 4;
      s.dvx = static_cast<uint16_t>(((d << 8) & 0x1FFF) | (s.dvx & 0x00FF));
      return 0;
    case 4:  // strobe 0: push (JSR) or normalise
      if (h.op & 1) {
        s.stack[s.sp & 3] = h.pc;
      } else {
        const unsigned sv = (h.op >> 1) & 1;
        unsigned n0 = free_shifts(s.dvy);
        const unsigned nx = free_shifts(s.dvx);
        if (nx < n0) n0 = nx;  // both at most 16
        s.dvy = shift_delta(s.dvy, n0);
        s.dvx = shift_delta(s.dvx, n0);
        s.timer = timer_shift(s.timer, n0, sv);
        if (sv) s.timer &= 0x00FF;
      }
      return 0;
    case 5:  // strobe 1: stack pointer (JSR, RTS) or binary scale
      if (h.op & 4) {
        s.sp = static_cast<uint8_t>(((h.op & 2) ? s.sp - 1 : s.sp + 1) & 0x0F);
      } else {
        const unsigned sv = (h.op >> 1) & 1;
        s.timer = timer_shift(s.timer, s.bin_scale & 7, sv);
        if (sv) s.timer &= 0x00FF;
      }
      return 0;
    case 6:  // strobe 2: jumps and returns, or STAT / SCAL
      if (h.op & 4) {
        h.pc = (h.op & 1) ? static_cast<uint16_t>(s.dvy << 1) : s.stack[s.sp & 3];
      } else if (s.scale_select) {
        s.scale = static_cast<uint8_t>(s.dvy & 0xFF);
        s.bin_scale = static_cast<uint8_t>((s.dvy >> 8) & 7);
      } else {
        s.intensity = static_cast<uint8_t>(s.dvy & 0xFF);
        s.colour = static_cast<uint8_t>((s.dvy >> 8) & 0x0F);
      }
      return 0;
    default:  // strobe 3
      return strobe3(s, h);
  }
}

// PROM row of a step: the halted half (0x00-0x7F) while the halt latch is set, the running half
// (0x80-0xFF) otherwise, then the opcode. Only a handler step can change either.
inline unsigned prom_row(unsigned latch, unsigned op) { return ((latch ^ 1u) << 7) | (op << 4); }

// The chain of each PROM position, the halt flag equal to the latch of its half.
void build_chains(avg_state& s) {
  for (unsigned at = 0; at < 256; ++at) {
    avg_chain& c = s.chains[at];
    const unsigned row = at & 0xF0u;
    unsigned cur = at & 0x0Fu;
    unsigned n = 0;
    while (n < avg_chain_max) {
      const unsigned next = s.prom[row | cur] & 0x0Fu;
      if (!(next & 8) && next == cur) break;  // idle from here on
      const unsigned handler = (next & 8) ? next & 7u : avg_chain_no_handler;
      c.handler[n++] = static_cast<uint8_t>(handler);
      cur = next;
      if (handler == 1 || handler == 7) break;
    }
    c.count = static_cast<uint8_t>(n);
    c.end_state = static_cast<uint8_t>(cur);
  }
}

}  // namespace

void avg_init(avg_state& s, const uint8_t* prom, const uint8_t* vector_memory) {
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  s.prom = prom;
  build_chains(s);
  s.vector_memory = vector_memory;
  s.x = beam_centre_x;
  s.y = beam_centre_y;
  s.halt = 1;
  s.done = 1;
}

void avg_run_steps(avg_state& s, uint64_t t) {
  const uint8_t* const prom = s.prom;
  const uint8_t* const mem = s.vector_memory;
  uint64_t clock = s.clock;
  uint64_t steps = 0;
  unsigned cur = s.state & 0x0Fu;
  unsigned latch = (s.state >> 4) & 1u;
  hot_fields h{s.pc, s.op, s.halt};
  unsigned row = prom_row(latch, h.op);
  while (clock < t) {
    if (latch == h.halt) {
      const avg_chain& c = s.chains[row | cur];
      const unsigned n = c.count;
      if (n == 0) {
        const uint64_t idle = (t - clock + 7) / 8;
        clock += idle * 8;
        steps += idle;
        break;
      }
      // The whole chain when its last step starts before t: only that step can add beam time or
      // change the halt flag, so all before it take 8 units each.
      if (clock + 8u * (n - 1) < t) {
        uint32_t cycles = 0;
        for (unsigned i = 0; i < n; ++i) {
          const unsigned handler = c.handler[i];
          if (handler == avg_chain_no_handler) continue;
          const uint8_t d = mem[h.pc & 0x3FFF];
          s.data = d;
          cycles = run_handler(s, h, handler, d);
        }
        if (h.halt && !latch) s.halt_time = clock + 8u * (n - 1) + cycles;
        latch = h.halt;
        row = prom_row(latch, h.op);
        cur = c.end_state;
        clock += 8u * n + cycles;
        steps += n;
        continue;
      }
    }
    // One step: near t, or while the latch catches up with the halt flag (after a go or reset).
    const unsigned next = prom[row | cur] & 0x0Fu;
    if (!(next & 8)) {
      if (next == cur && h.halt == latch) {
        // An idle state that leads to itself: the remaining steps only count time.
        const uint64_t idle = (t - clock + 7) / 8;
        clock += idle * 8;
        steps += idle;
        break;
      }
      // A step without a handler.
      if (h.halt && !latch) s.halt_time = clock;
      if (latch != h.halt) {
        latch = h.halt;
        row = prom_row(latch, h.op);
      }
      cur = next;
      clock += 8;
      ++steps;
      continue;
    }
    const uint8_t d = mem[h.pc & 0x3FFF];
    s.data = d;
    const uint32_t cycles = run_handler(s, h, next & 7, d);
    if (h.halt && !latch) s.halt_time = clock + cycles;  // the halt has just happened
    latch = h.halt;
    row = prom_row(latch, h.op);
    cur = next;
    clock += 8 + cycles;
    ++steps;
  }
  s.state = static_cast<uint8_t>((latch << 4) | cur);
  s.pc = h.pc;
  s.op = h.op;
  s.halt = h.halt;
  s.clock = clock;
  s.steps += steps;
  avg_update_done(s, t);
}

void avg_go(avg_state& s, uint64_t t) {
  avg_run(s, t);
  s.clock = t;
  s.go_time = t;
  s.pc = 0;
  s.sp = 0;
  s.halt = 0;
  s.done = 0;
  s.list.count = 0;
}

void avg_reset(avg_state& s, uint64_t t) {
  avg_run(s, t);
  s.state = 0;
  s.scale = 0;
  s.bin_scale = 0;
  s.colour = 0;
  s.halt = 1;
  s.done = 1;
}

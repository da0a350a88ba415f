// Mathbox microprogram sequencer, PROM unpacking and register ports.
#include "machine/chips/mathbox/mathbox.h"

#include <cstring>

namespace {

// w counts words, not bytes: word 3 is bytes 6 and 7, high byte first.
inline uint16_t read_word(const uint8_t* ram, uint32_t w) {
  return static_cast<uint16_t>((ram[2 * w] << 8) | ram[2 * w + 1]);
}

inline void write_word(uint8_t* ram, uint32_t w, uint16_t v) {
  ram[2 * w] = static_cast<uint8_t>(v >> 8);
  ram[2 * w + 1] = static_cast<uint8_t>(v);
}

// Runs the microprogram at m.pc to its halt (or the step limit) and returns the vector-clock time
// it takes.
uint64_t run_microprogram(mathbox_state& m) {
  uint32_t pc = m.pc;
  uint32_t ma = m.ma;
  int16_t a = m.a;
  int16_t b = m.b;
  uint32_t acc = static_cast<uint32_t>(m.acc);
  uint8_t* const ram = m.ram;
  uint32_t steps = 0;
  uint64_t cycles = 0;
  bool halted = false;
  while (!halted && steps < mathbox_step_limit) {
    const uint32_t i = pc;
    ++steps;
    cycles += 5;
    const uint8_t c = m.ctrl[i];
    // Formed before mb_inc changes ma. The largest indexed address is (0x1FF << 2) | 3 = 0x7FF,
    // the last of the 2048 words.
    const uint32_t w = m.direct[i] ? m.addr[i] : ((ma << 2) | (m.addr[i] & 3u));
    // Read before a store in the same step, so the loads and the multiply below see the old memory
    // word.
    const uint16_t word = read_word(ram, w);
    // The order of these tests matters: a store sees a clear or load of acc from its own step, but
    // not the multiply, which comes later.
    if (c & mb_clr) acc = 0;
    if (c & mb_lac) acc = static_cast<uint32_t>(word) << 16;
    if (c & mb_sta) write_word(ram, w, static_cast<uint16_t>(acc >> 16));
    if (c & mb_hlt) halted = true;
    if (c & mb_inc) ma = (ma + 1) & 0x1FF;
    if (c & mb_mac) {
      // 32-bit wrapping product of the old operands.
      const uint32_t diff = static_cast<uint32_t>(static_cast<int32_t>(a) - static_cast<int32_t>(b));
      const uint32_t prod = diff * static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(word)));
      acc += prod << 2;
      a = a < 0 ? int16_t(-1) : int16_t(0);
      b = b < 0 ? int16_t(-1) : int16_t(0);
      cycles += 33;
    }
    // Operand loads follow the multiply, so one step can use the old a and b and fetch the next
    // ones.
    if (c & mb_ldb) b = static_cast<int16_t>(word);
    if (c & mb_lda) a = static_cast<int16_t>(word);
    pc = (pc & 0x300) | ((pc + 1) & 0xFF);  // wraps within its 256-instruction page
  }
  // The registers are kept, so the next run starts with the acc, a, b and ma left here.
  m.pc = pc;
  m.ma = ma;
  m.a = a;
  m.b = b;
  m.acc = static_cast<int32_t>(acc);
  ++m.runs;
  m.steps += steps;
  if (steps > m.largest_run) m.largest_run = steps;
  if (!halted) ++m.runaway_stops;
  return cycles;
}

// Shift-and-subtract division, one quotient bit per pass. Dividend 0x2000 by divisor 0x4000 gives
// 0 in the first pass, 1 in the second and then zeros: 0x2000, or 0.5 in 1.14 format.
void divide(mathbox_state& m) {
  uint16_t q = m.quotient;
  uint16_t d = m.dvd_shift;
  for (int i = 0; i < 15; ++i) {
    q = static_cast<uint16_t>(q << 1);
    if (d >= m.divisor) {
      q |= 1;
      d = static_cast<uint16_t>((d - m.divisor) << 1);
    } else {
      d = static_cast<uint16_t>(d << 1);
    }
  }
  m.quotient = q;
  m.dvd_shift = d;
  ++m.divisions;
}

}  // namespace

void mathbox_init(mathbox_state& m, const uint8_t* prom_image, uint8_t* ram) {
  // Clearing comes first because it also wipes the ram pointer, which is bound at the end.
  std::memset(static_cast<void*>(&m), 0, sizeof m);
  for (int i = 0; i < 1024; ++i) {
    // The first PROM supplies the high nibble and the second the low one: 8 and 4 make 0x84, load
    // a and halt.
    m.ctrl[i] = static_cast<uint8_t>(((prom_image[i] & 0x0F) << 4) | (prom_image[0x400 + i] & 0x0F));
    m.addr[i] = static_cast<uint8_t>(((prom_image[0x800 + i] & 0x07) << 4) | (prom_image[0xC00 + i] & 0x0F));
    // Bit 3 of the third PROM is the addressing mode; its lower three bits went into the address
    // above.
    m.direct[i] = (prom_image[0x800 + i] >> 3) & 1;
  }
  m.ram = ram;
}

// The accumulator, operands, divider registers and unpacked microcode survive a reset.
void mathbox_reset(mathbox_state& m) {
  m.pc = 0;
  m.ma = 0;
  m.busy_until = 0;
}

void mathbox_write(mathbox_state& m, unsigned reg, uint8_t value, uint64_t t) {
  switch (reg & 7) {
    case 0:
      m.pc = static_cast<uint32_t>(value) << 2;
      // Results are in RAM as soon as this returns; only the busy time lies ahead. Three steps
      // with one multiply take 3 x 5 + 33 = 48 units.
      m.busy_until = t + run_microprogram(m);
      break;
    case 1: m.ma = (m.ma & 0x0FF) | ((value & 1u) << 8); break;
    case 2: m.ma = (m.ma & 0x100) | value; break;
    case 3: break;
    case 4:
      m.divisor = static_cast<uint16_t>((m.divisor & 0x00FF) | (value << 8));
      // Writing the high divisor byte also loads the dividend and clears the quotient, so the
      // dividend must be written before it and the low divisor byte after it.
      m.dvd_shift = m.dividend;
      m.quotient = 0;
      break;
    case 5:
      m.divisor = static_cast<uint16_t>((m.divisor & 0xFF00) | value);
      divide(m);
      break;
    case 6: m.dividend = static_cast<uint16_t>((m.dividend & 0x00FF) | (value << 8)); break;
    default: m.dividend = static_cast<uint16_t>((m.dividend & 0xFF00) | value); break;
  }
}

// At exactly busy_until the answer is already 0.
uint32_t mathbox_busy(const mathbox_state& m, uint64_t t) { return t < m.busy_until ? 1 : 0; }

uint8_t mathbox_quotient_high(const mathbox_state& m) { return static_cast<uint8_t>(m.quotient >> 8); }

uint8_t mathbox_quotient_low(const mathbox_state& m) { return static_cast<uint8_t>(m.quotient); }

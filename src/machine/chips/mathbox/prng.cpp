// Mathbox random generator: a 23-bit shift register fed with NOT(bit 22 XOR bit 4), one step per
// 4 vector-clock units, advanced only when it is read or switched.
#include "machine/chips/mathbox/mathbox.h"

namespace {

// Five steps at once: the five new bits depend only on old bits 22..18 and 4..0, so
// s' = (s << 5) | NOT((s >> 18) XOR s) in the low five bits.
inline uint32_t step5(uint32_t s) { return ((s << 5) | (~((s >> 18) ^ s) & 0x1Fu)) & 0x7FFFFFu; }

inline uint32_t step1(uint32_t s) {
  const uint32_t bit = ~((s >> 22) ^ (s >> 4)) & 1u;
  return ((s << 1) | bit) & 0x7FFFFFu;
}

void advance(mathbox_state& m, uint64_t t) {
  if (m.prng_run && t > m.prng_time) {
    uint64_t n = (t >> 2) - (m.prng_time >> 2);
    uint32_t s = m.prng;
    for (; n >= 5; n -= 5) s = step5(s);
    for (; n > 0; --n) s = step1(s);
    m.prng = s;
  }
  if (!m.prng_run) m.prng = 0;
  m.prng_time = t;
}

}  // namespace

uint8_t mathbox_prng_read(mathbox_state& m, uint64_t t) {
  advance(m, t);
  ++m.prng_reads;
  return static_cast<uint8_t>(m.prng >> 8);
}

void mathbox_prng_control(mathbox_state& m, uint8_t value, uint64_t t) {
  advance(m, t);
  m.prng_run = (value >> 7) & 1;
  if (!m.prng_run) m.prng = 0;
}

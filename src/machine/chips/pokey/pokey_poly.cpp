// POKEY polynomial counters. While the chip runs with a steady mode, each counter walks a
// single cycle of states (15, 31, 511 or 131071 long); a jump of many cycles is a position
// change along that cycle. The tables record each cycle once, with the history byte that the
// last eight states leave behind.
#include "machine/chips/pokey/pokey_poly.h"

#include <cstddef>
#include <vector>

#include "machine/chips/pokey/pokey.h"

namespace pokey_detail {
namespace {

// Cycle lengths of the counters in steady running mode.
constexpr uint64_t len4 = 15, len5 = 31, len9 = 511, len17 = 131071;

struct orbit {
  std::vector<uint32_t> seq;     // states in walking order (packed)
  std::vector<int32_t> pos_of;   // packed state -> index in seq, -1 when off the cycle
  std::vector<uint8_t> hist;     // output history after arriving at seq[i] (bit 0 newest)
  std::vector<uint8_t> b_after;  // nine-bit mode only: poly_b after arriving at seq[i]
};

// Packing of each walked state; `out` is the counter's output bit.
template <typename Next, typename Out>
orbit build_orbit(uint32_t seed, uint32_t key_count, Next next, Out out) {
  orbit o;
  o.pos_of.assign(key_count, -1);
  uint32_t st = seed;
  do {
    o.pos_of[st] = static_cast<int32_t>(o.seq.size());
    o.seq.push_back(st);
    st = next(st);
  } while (st != seed && o.seq.size() < key_count);
  // The history arriving at seq[0] holds the outputs of the cycle's last states.
  const size_t len = o.seq.size();
  o.hist.resize(len);
  uint8_t h = 0;
  for (size_t j = 0; j < 8; ++j) h = static_cast<uint8_t>((h << 1) | out(o.seq[(len * 8 - 8 + j) % len]));
  for (size_t i = 0; i < len; ++i) o.hist[i] = h = static_cast<uint8_t>((h << 1) | out(o.seq[i]));
  return o;
}

// Steady running mode: h = 0 and the nine-bit latches equal.
uint32_t next17(uint32_t k) {
  const poly_regs r{uint8_t(k), uint8_t(k >> 8), uint8_t(k >> 16), 0, 0};
  const poly_regs o = next_poly(r, false, false, false);
  return o.a | (uint32_t{o.b} << 8) | (uint32_t{o.c} << 16);
}

uint32_t next9(uint32_t k) {
  const poly_regs r{uint8_t(k), 0, uint8_t((k >> 8) << 2), 0, 0};
  const poly_regs o = next_poly(r, false, true, true);
  return o.a | (uint32_t{o.c} >> 2) << 8;
}

// The 4-bit and 5-bit counters' cycles, built at compile time.
template <int Len, int Keys>
struct small_orbit {
  uint8_t seq[Len] = {};
  int8_t place[Keys] = {};  // -1 off the cycle
  uint8_t hist[Len] = {};
};

template <int Len, int Keys, typename Next>
constexpr small_orbit<Len, Keys> build_small(Next next) {
  small_orbit<Len, Keys> o;
  for (int k = 0; k < Keys; ++k) o.place[k] = -1;
  uint8_t st = 0;
  for (int i = 0; i < Len; ++i, st = next(st)) {
    o.seq[i] = st;
    o.place[st] = static_cast<int8_t>(i);
  }
  for (int i = 0; i < Len; ++i)
    for (int j = 0; j < 8; ++j) o.hist[i] |= static_cast<uint8_t>((o.seq[(i + Len * 8 - j) % Len] & 1) << j);
  return o;
}

constexpr auto orbit4 = build_small<15, 16>([](uint8_t k) {
  return next_poly({0, 0, 0, k, 0}, false, false, false).p4;
});
constexpr auto orbit5 = build_small<31, 32>([](uint8_t k) {
  return next_poly({0, 0, 0, 0, k}, false, false, false).p5;
});
static_assert(orbit4.place[0] == 0 && orbit4.seq[14] != 0 &&
                  next_poly({0, 0, 0, orbit4.seq[14], 0}, false, false, false).p4 == 0,
              "the 4-bit counter walks one cycle of 15 states");
static_assert(next_poly({0, 0, 0, 0, orbit5.seq[30]}, false, false, false).p5 == 0,
              "the 5-bit counter walks one cycle of 31 states");

// Seeded with the state the reset leaves (poly_a 0, poly_b 0xFF, poly_c 0).
const orbit& orbit17() {
  static const orbit o = build_orbit(0xFF00, 1u << 17, next17, [](uint32_t k) { return k & 1; });
  return o;
}

const orbit& orbit9() {
  static const orbit o = [] {
    orbit r = build_orbit(0, 1u << 9, next9, [](uint32_t k) { return k & 1; });
    // poly_b only records the feedback bits here: f of each of the eight previous states.
    const size_t len = r.seq.size();
    r.b_after.resize(len);
    for (size_t i = 0; i < len; ++i) {
      uint8_t b = 0;
      for (size_t j = 0; j < 8; ++j) {
        const uint32_t a = r.seq[(i + len * 8 - 1 - j) % len] & 0xFF;
        const unsigned f = (~(a ^ (a >> 5))) & 1u;
        b |= static_cast<uint8_t>(f << (7 - j));
      }
      r.b_after[i] = b;
    }
    return r;
  }();
  return o;
}

// The jump along the cycles, for k >= 8 steady running cycles; false if a counter sits off its
// cycle (a lock-up state), in which case nothing was changed.
bool jump(poly_counters& p, uint64_t k) {
  const int i4 = orbit4.place[p.r.p4 & 15], i5 = orbit5.place[p.r.p5 & 31];
  const int iw = wide_place(p.r, p.nine_bit);
  if (i4 < 0 || i5 < 0 || iw < 0) return false;
  if (p.nine_bit) {
    const orbit& o9 = orbit9();
    const size_t n9 = (static_cast<uint64_t>(iw) + k) % len9;
    p.r.a = static_cast<uint8_t>(o9.seq[n9]);
    p.r.c = static_cast<uint8_t>((o9.seq[n9] >> 8) << 2);
    p.r.b = o9.b_after[n9];
    p.hist17 = o9.hist[n9];
  } else {
    const orbit& o17 = orbit17();
    const size_t n17 = (static_cast<uint64_t>(iw) + k) % len17;
    const uint32_t st = o17.seq[n17];
    p.r.a = static_cast<uint8_t>(st);
    p.r.b = static_cast<uint8_t>(st >> 8);
    p.r.c = static_cast<uint8_t>(st >> 16);
    p.hist17 = o17.hist[n17];
  }
  const size_t n4 = (static_cast<uint64_t>(i4) + k) % len4;
  const size_t n5 = (static_cast<uint64_t>(i5) + k) % len5;
  p.r.p4 = orbit4.seq[n4];
  p.hist4 = orbit4.hist[n4];
  p.r.p5 = orbit5.seq[n5];
  p.hist5 = orbit5.hist[n5];
  return true;
}

}  // namespace

poly_counters load_poly(const pokey_state& s) {
  return {{s.poly_a, s.poly_b, s.poly_c, s.p4, s.p5}, s.hold, s.nine_bit, s.nine_bit_prev, s.hist4, s.hist5, s.hist17};
}

void store_poly(pokey_state& s, const poly_counters& p) {
  s.poly_a = p.r.a;
  s.poly_b = p.r.b;
  s.poly_c = p.r.c;
  s.p4 = p.r.p4;
  s.p5 = p.r.p5;
  s.hold = p.hold;
  s.nine_bit = p.nine_bit;
  s.nine_bit_prev = p.nine_bit_prev;
  s.hist4 = p.hist4;
  s.hist5 = p.hist5;
  s.hist17 = p.hist17;
}

void step_poly(poly_counters& p, bool running, bool nine) {
  const poly_regs o = next_poly(p.r, p.hold, p.nine_bit, p.nine_bit_prev);
  p.r = o;
  p.hist4 = static_cast<uint8_t>((p.hist4 << 1) | (o.p4 & 1));
  p.hist5 = static_cast<uint8_t>((p.hist5 << 1) | (o.p5 & 1));
  p.hist17 = static_cast<uint8_t>((p.hist17 << 1) | (o.a & 1));
  p.nine_bit_prev = p.nine_bit;
  p.hold = !running;
  p.nine_bit = nine;
}

void step_poly(pokey_state& s) {
  poly_counters p = load_poly(s);
  step_poly(p, s.running, (s.audctl & 0x80) != 0);
  store_poly(s, p);
}

void settle_poly(pokey_state& s) {
  if (s.poly_lag == 0) return;
  const uint64_t owed = s.poly_lag;
  s.poly_lag = 0;
  advance_poly(s, owed);
}

void advance_poly(pokey_state& s, uint64_t cycles) {
  poly_counters p = load_poly(s);
  advance_poly(p, s.running, (s.audctl & 0x80) != 0, cycles);
  store_poly(s, p);
}

void advance_poly(poly_counters& p, bool running, bool nine, uint64_t cycles) {
  // Two cycles settle the latches; after that the mode is steady for the whole advance.
  while (cycles > 0 && !steady(p, running, nine)) {
    step_poly(p, running, nine);
    --cycles;
  }
  if (p.hold) {
    // Held counters fill with zeros and then stay put; stop stepping once nothing moves.
    while (cycles > 0) {
      const poly_counters q = p;
      step_poly(p, running, nine);
      --cycles;
      if (p.r.a == q.r.a && p.r.b == q.r.b && p.r.c == q.r.c && p.r.p4 == q.r.p4 && p.r.p5 == q.r.p5 &&
          p.hist4 == q.hist4 && p.hist5 == q.hist5 && p.hist17 == q.hist17)
        break;
    }
    return;
  }
  // The jump needs eight steady cycles to rebuild the histories. A counter just out of
  // nine-bit mode (poly_c above 1) takes one single step into its cycle first.
  if (cycles >= 8 && jump(p, cycles)) return;
  if (cycles > 9) {
    step_poly(p, running, nine);
    --cycles;
    if (jump(p, cycles)) return;
  }
  for (; cycles > 0; --cycles) step_poly(p, running, nine);
}

int p4_place(uint8_t p4) { return orbit4.place[p4 & 15]; }
int p5_place(uint8_t p5) { return orbit5.place[p5 & 31]; }
uint8_t p4_history(uint64_t i) { return orbit4.hist[i % len4]; }
uint8_t p5_history(uint64_t i) { return orbit5.hist[i % len5]; }

int wide_place(const poly_regs& r, bool nine) {
  if (nine) {
    if ((r.c & ~4) != 0) return -1;
    const orbit& o9 = orbit9();
    return o9.seq.size() == len9 ? o9.pos_of[r.a | (uint32_t{r.c} >> 2) << 8] : -1;
  }
  if (r.c > 1) return -1;
  const orbit& o17 = orbit17();
  return o17.seq.size() == len17 ? o17.pos_of[r.a | (uint32_t{r.b} << 8) | (uint32_t{r.c} << 16)] : -1;
}

uint8_t wide_history(bool nine, uint64_t i) { return nine ? orbit9().hist[i % len9] : orbit17().hist[i % len17]; }

}  // namespace pokey_detail

// The vector generator against a plain transcription of its step rules (one step at a time, shift
// loops, no shortcuts), on random state PROMs and random vector memory.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "machine/chips/vector/avg.h"

namespace {

// Holds the generator's registers and advances them one PROM step at a time. run picks a handler
// for each step, go and reset first run up to their own time, and the field names match avg_state
// so that expect_same can compare them by name. prom and mem are borrowed and must be set before
// the first run.
struct reference_avg {
  uint16_t pc = 0;
  uint8_t sp = 0;
  uint16_t dvx = 0, dvy = 0;
  uint8_t scale_select = 0;
  uint16_t timer = 0;
  uint16_t stack[4] = {};
  uint8_t data = 0, state = 0, int_latch = 0, scale = 0, bin_scale = 0, intensity = 0, colour = 0, op = 0;
  uint8_t halt = 1;
  // Positions carry 16 fraction bits, so this is the screen centre, x 125 and y 140.
  int32_t x = 0x7D0000, y = 0x8C0000;
  uint64_t clock = 0, halt_time = 0, go_time = 0;
  uint32_t done = 1;
  std::vector<vector_point> list;
  const uint8_t* prom;
  const uint8_t* mem;

  void append(uint8_t c, uint8_t i) {
    if (list.size() < 16384) list.push_back({x, y, c, i});
  }

  uint32_t handler(int n) {
    // Short vectors count in the timer's low byte alone, so their shifts must also feed a one into
    // bit 7.
    const uint16_t sv = (op & 2) ? 0x80 : 0;
    switch (n) {
      case 0:
        ++pc;
        dvy = static_cast<uint16_t>((dvy & 0x1F00) | data);
        return 0;
      // One byte feeds several registers. 0x5F gives op 2, scale_select 1 and dvy 0x1F00, because
      // bit 4 is both the scale select and the sign of dvy.
      case 1:
        ++pc;
        int_latch = 0;
        scale_select = (data >> 4) & 1;
        op = data >> 5;
        dvy = static_cast<uint16_t>((data & 0x1F) << 8);
        dvx = 0;
        return 0;
      case 2:
        ++pc;
        dvx = static_cast<uint16_t>((dvx & 0x1F00) | data);
        return 0;
      case 3:
        ++pc;
        // Bit 4 of the byte lands both in bit 0 of int_latch and in the sign of dvx, which is why
        // the brightness sum later drops the latch's lowest bit.
        int_latch = data >> 4;
        dvx = static_cast<uint16_t>(((data << 8) & 0x1FFF) | (dvx & 0xFF));
        return 0;
      case 4:
        if (op & 1) {
          // Stores without moving sp; strobe 5 moves it. sp counts through 16 values but picks one
          // of four slots.
          stack[sp & 3] = pc;
        } else {
          // Doubles both deltas until the sign bit 12 and bit 11 of either one differ, and
          // shortens the beam time to match. With dvx 0x40, dvy 0 and timer 0, five shifts give
          // dvx 0x800 and timer 0x7C00, leaving 0x400 units of beam. A zero vector never meets the
          // condition, so the limit of 16 ends the loop.
          for (int i = 0; i < 16; ++i) {
            if (((dvy >> 12) & 1) != ((dvy >> 11) & 1) || ((dvx >> 12) & 1) != ((dvx >> 11) & 1)) break;
            dvy = static_cast<uint16_t>((dvy & 0x1000) | ((dvy << 1) & 0x1FFF));
            dvx = static_cast<uint16_t>((dvx & 0x1000) | ((dvx << 1) & 0x1FFF));
            timer = static_cast<uint16_t>((timer >> 1) | 0x4000 | sv);
          }
          if (op & 2) timer &= 0xFF;
        }
        return 0;
      case 5:
        if (op & 4) {
          sp = static_cast<uint8_t>(((op & 2) ? sp - 1 : sp + 1) & 0x0F);
        } else {
          // Each shift halves the time left: timer 0x7C00 becomes 0x7E00, so 0x400 units become
          // 0x200.
          for (int i = 0; i < bin_scale; ++i) timer = static_cast<uint16_t>((timer >> 1) | 0x4000 | sv);
          if (op & 2) timer &= 0xFF;
        }
        return 0;
      case 6:
        // A jump target counts words, so it is doubled into a byte address; a return takes the
        // stored pc as it is.
        if (op & 4) pc = (op & 1) ? static_cast<uint16_t>(dvy << 1) : stack[sp & 3];
        else if (scale_select) {
          scale = dvy & 0xFF;
          bin_scale = (dvy >> 8) & 7;
        } else {
          intensity = dvy & 0xFF;
          colour = (dvy >> 8) & 0x0F;
        }
        return 0;
      default: {
        halt = op & 1;
        uint32_t cycles = 0;
        if ((op & 1) == 0 && (op & 4) == 0) {
          // The timer counts up to its overflow, so the beam time is what remains. It is cleared
          // afterwards because the next vector's shifts start from it.
          cycles = (op & 2) ? 0x100 - (timer & 0xFF) : 0x8000 - timer;
          timer = 0;
          const int64_t s = 255 - scale;
          // Flipping the sign bit turns the 13-bit two's complement delta into an offset value,
          // which gives -512 to 511 after dropping three bits. dvx 0x800 gives 256; with scale 0
          // and 0x400 cycles, 256 * 255 * 1024 >> 4 is 63.75 screen units.
          const int64_t dacx = ((dvx ^ 0x1000) >> 3) - 512;
          const int64_t dacy = ((dvy ^ 0x1000) >> 3) - 512;
          // The product can exceed 32 bits, so it is cut to 32 before the signed shift. The
          // additions below go through unsigned because they may wrap too.
          const int32_t mx = static_cast<int32_t>(static_cast<uint32_t>(dacx * s * cycles));
          const int32_t my = static_cast<int32_t>(static_cast<uint32_t>(dacy * s * cycles));
          x = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(mx >> 4));
          y = static_cast<int32_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(my >> 4));
          const int z = ((int_latch >> 1) * intensity) >> 3;
          append(colour & 7, static_cast<uint8_t>(z > 255 ? 255 : z));
        } else if (op & 4) {
          cycles = 0x8000 - timer;
          timer = 0;
          x = 0x7D0000;
          y = 0x8C0000;
          append(0, 0);
        }
        return cycles;
      }
    }
  }

  void run(uint64_t t) {
    // A step that begins before t is carried out whole, so clock can end up past t.
    while (clock < t) {
      const int latch = state & 0x10;
      // Bit 7 picks the running or halted half of the PROM, op fills bits 4 to 6 and the state the
      // low four.
      const int addr = (latch ? 0x00 : 0x80) | (op << 4) | (state & 0x0F);
      const uint8_t next = static_cast<uint8_t>((prom[addr] & 0x0F) | (state & 0x10));
      uint32_t cycles = 0;
      // Bit 3 of the new state enables a strobe and the low three bits choose it. The byte is read
      // before the handler moves pc, and the address wraps at 16 KB.
      if (next & 8) {
        data = mem[pc & 0x3FFF];
        cycles = handler(next & 7);
      }
      // Bit 4 still holds the halt flag from before this step, so the time is taken just when the
      // flag goes from 0 to 1.
      if (halt && !(next & 0x10)) halt_time = clock + cycles;
      state = static_cast<uint8_t>((halt << 4) | (next & 0x0F));
      clock += 8 + cycles;
    }
    // run may have stepped past t, so the halt is not reported until t itself reaches halt_time.
    if (halt && !done && t >= halt_time) done = 1;
  }
  void go(uint64_t t) {
    run(t);
    // Pulls the clock back if the last step overshot t. The state, op and timer carry on from
    // where they were.
    clock = t;
    go_time = t;
    pc = 0;
    sp = 0;
    halt = 0;
    done = 0;
    list.clear();
  }
  // Leaves pc, op, intensity and the list alone, and the clock may stay past t.
  void reset(uint64_t t) {
    run(t);
    state = 0;
    scale = bin_scale = colour = 0;
    halt = 1;
    done = 1;
  }
};

void expect_same(const avg_state& s, const reference_avg& r, const char* what, uint32_t seed) {
#define SAME(field) ASSERT_EQ(s.field, r.field) << #field << " after " << what << ", seed " << seed
  SAME(pc);
  SAME(sp);
  SAME(dvx);
  SAME(dvy);
  SAME(scale_select);
  SAME(timer);
  SAME(stack[0]);
  SAME(stack[1]);
  SAME(stack[2]);
  SAME(stack[3]);
  SAME(state);
  SAME(int_latch);
  SAME(scale);
  SAME(bin_scale);
  SAME(intensity);
  SAME(colour);
  SAME(op);
  SAME(halt);
  SAME(x);
  SAME(y);
  SAME(clock);
  SAME(halt_time);
  SAME(done);
  SAME(go_time);
#undef SAME
  // The lengths must agree before the loop indexes both lists.
  ASSERT_EQ(s.list.count, r.list.size()) << "list after " << what << ", seed " << seed;
  for (size_t i = 0; i < r.list.size(); ++i) {
    const vector_point& a = s.list.points[i];
    const vector_point& b = r.list[i];
    ASSERT_TRUE(a.x == b.x && a.y == b.y && a.colour == b.colour && a.intensity == b.intensity)
        << "point " << i << " after " << what << ", seed " << seed;
  }
}

TEST(avg_reference, random_proms_and_programs_step_alike) {
  // A new seed each run widens the coverage; it is printed and repeated in failure messages so a
  // failing run can be replayed.
  const uint32_t seed = std::random_device{}();
  std::printf("vector generator reference seed %u\n", seed);
  std::mt19937 rng(seed);
  std::vector<uint8_t> memory(16384);
  std::array<uint8_t, 256> prom{};
  auto s = std::make_unique<avg_state>();
  for (int round = 0; round < 24; ++round) {
    for (uint8_t& b : prom) b = static_cast<uint8_t>(rng());
    // Halted half mostly idle, so pictures also end; odd rounds keep the PROM fully random.
    if (round % 2 == 0) {
      // Values below 8 have the strobe bit clear, so a halted generator runs no handler and stays
      // halted until the next go.
      for (int a = 0; a < 0x80; ++a) prom[a] = static_cast<uint8_t>(rng() % 8);
    }
    for (uint8_t& b : memory) b = static_cast<uint8_t>(rng());
    avg_init(*s, prom.data(), memory.data());
    reference_avg r;
    r.prom = prom.data();
    r.mem = memory.data();
    uint64_t t = 0;
    for (int call = 0; call < 400; ++call) {
      // Time never goes back. A third of the steps are under 40 units, to land inside or next to
      // single steps; the rest can span whole long strokes.
      t += rng() % 3 == 0 ? rng() % 40 : rng() % 70000;
      switch (rng() % 8) {
        case 0:
          avg_go(*s, t);
          r.go(t);
          expect_same(*s, r, "go", seed);
          break;
        case 1:
          avg_reset(*s, t);
          r.reset(t);
          expect_same(*s, r, "reset", seed);
          break;
        // The comma runs the reference to t before done is read, since run is what updates it.
        case 2: ASSERT_EQ(avg_halted(*s, t), (r.run(t), r.done)) << "seed " << seed; break;
        default:
          avg_run(*s, t);
          r.run(t);
          expect_same(*s, r, "run", seed);
          break;
      }
    }
  }
}

}  // namespace

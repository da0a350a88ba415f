// Vector generator: display programs drawn through the demo state PROM into a recorded picture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "display_list.h"
#include "machine/chips/vector/avg.h"

namespace {

struct line {
  float x0, y0, x1, y1;
  uint32_t colour;
  int intensity;
};

struct recorder {
  int begins = 0;
  int ends = 0;
  std::vector<line> lines;
  void begin_picture() { ++begins; }
  void draw_line(float x0, float y0, float x1, float y1, uint32_t colour, int intensity) {
    lines.push_back({x0, y0, x1, y1, colour, intensity});
  }
  void end_picture() { ++ends; }
};

// Beam travel of a long-vector delta d (a multiple of 8) in screen units.
double travel(int d, int linear_scale, int bin_scale) { return d * (255.0 - linear_scale) / 256.0 / (1 << bin_scale); }

class avg_test : public ::testing::Test {
 protected:
  void SetUp() override {
    prom = read_binary(CORVANE_AVGPROM_IMAGE);
    ASSERT_EQ(prom.size(), 256u) << "state PROM image " << CORVANE_AVGPROM_IMAGE;
    s = std::make_unique<avg_state>();
    avg_init(*s, prom.data(), dl.memory.data());
  }

  // Go at t and run until the generator reports halted (at most limit vector clocks).
  uint64_t run_picture(uint64_t t, uint64_t limit = 1 << 22) {
    avg_go(*s, t);
    uint64_t end = t;
    while (!avg_halted(*s, end) && end < t + limit) end += 64;
    return end;
  }

  std::vector<uint8_t> prom;
  display_list dl;
  std::unique_ptr<avg_state> s;
};

TEST_F(avg_test, starts_halted_and_hands_nothing_over_before_the_first_go) {
  EXPECT_EQ(avg_halted(*s, 0), 1u);
  EXPECT_EQ(avg_halted(*s, 100000), 1u);
  recorder r;
  EXPECT_EQ(avg_hand_over_picture(*s, r), -1);
  EXPECT_EQ(r.begins, 0);
  EXPECT_EQ(s->list.count, 0u);
}

// One picture using every opcode: STAT, SCAL, VCTR (lit and dark), nested JSR/RTS, CNTR, SVEC,
// JMP over a vector, binary and linear scaling, colours with the unused colour bit, HALT.
TEST_F(avg_test, every_opcode_draws_the_expected_picture) {
  dl.stat(2, 128);
  dl.scal(0, 0);
  dl.vctr(64, 0, 0);  // dark move right
  dl.vctr(0, 64, 4);  // green stroke up
  dl.jsr(0x40);
  dl.cntr();
  dl.svec(3, -2, 7);
  dl.jmp(0x18);
  dl.vctr(512, 512, 7);  // jumped over
  dl.at = 0x18;
  dl.scal(1, 128);
  dl.vctr(-256, -128, 3);
  dl.halt();
  dl.at = 0x40;
  dl.stat(4, 255);
  dl.vctr(-32, -32, 2);
  dl.jsr(0x60);
  dl.rts();
  dl.at = 0x60;
  dl.stat(0xD, 255);  // colour bit 3 is stored but not drawn
  dl.vctr(16, 0, 7);
  dl.rts();

  run_picture(1000);
  ASSERT_EQ(s->done, 1u);

  struct point {
    double x, y;
    int colour, intensity;
  };
  const double x1 = 125 + travel(64, 0, 0);
  const double y2 = 140 - travel(64, 0, 0);
  const double x3 = x1 + travel(-32, 0, 0), y3 = y2 - travel(-32, 0, 0);
  const double x4 = x3 + travel(16, 0, 0);
  const double x6 = 125 + 2 * travel(3, 0, 0), y6 = 140 - 2 * travel(-2, 0, 0);
  const double x7 = x6 + travel(-256, 128, 1), y7 = y6 - travel(-128, 128, 1);
  const point expected[] = {
      {x1, 140, 2, 0},  {x1, y2, 2, (4 * 128) >> 3}, {x3, y3, 4, (2 * 255) >> 3}, {x4, y3, 5, (7 * 255) >> 3},
      {125, 140, 0, 0}, {x6, y6, 5, (7 * 255) >> 3}, {x7, y7, 5, (3 * 255) >> 3},
  };
  ASSERT_EQ(s->list.count, std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const vector_point& p = s->list.points[i];
    EXPECT_EQ(p.x / 65536.0, expected[i].x) << "point " << i;
    EXPECT_EQ(p.y / 65536.0, expected[i].y) << "point " << i;
    EXPECT_EQ(p.colour, expected[i].colour) << "point " << i;
    EXPECT_EQ(p.intensity, expected[i].intensity) << "point " << i;
  }

  recorder r;
  EXPECT_EQ(avg_hand_over_picture(*s, r), 5);
  EXPECT_EQ(r.begins, 1);
  EXPECT_EQ(r.ends, 1);
  const line want[] = {
      {float(x1), 140, float(x1), float(y2), 0xFF00FF00u, 64},
      {float(x1), float(y2), float(x3), float(y3), 0xFF0000FFu, 63},
      {float(x3), float(y3), float(x4), float(y3), 0xFFFF00FFu, 223},
      {125, 140, float(x6), float(y6), 0xFFFF00FFu, 223},
      {float(x6), float(y6), float(x7), float(y7), 0xFFFF00FFu, 95},
  };
  ASSERT_EQ(r.lines.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(r.lines[i].x0, want[i].x0) << "line " << i;
    EXPECT_EQ(r.lines[i].y0, want[i].y0) << "line " << i;
    EXPECT_EQ(r.lines[i].x1, want[i].x1) << "line " << i;
    EXPECT_EQ(r.lines[i].y1, want[i].y1) << "line " << i;
    EXPECT_EQ(r.lines[i].colour, want[i].colour) << "line " << i;
    EXPECT_EQ(r.lines[i].intensity, want[i].intensity) << "line " << i;
  }
  // The picture goes over once.
  EXPECT_EQ(avg_hand_over_picture(*s, r), -1);
  EXPECT_EQ(r.begins, 1);
}

// End point of one vector from the centre for a table of deltas and scales.
TEST_F(avg_test, vector_travel_follows_delta_and_scales) {
  struct row {
    const char* name;
    bool short_vector;
    int dx, dy, bin, linear;
    double ex, ey;  // expected travel in screen units (y grows downwards)
  };
  const row rows[] = {
      {"long right", false, 248, 0, 0, 0, travel(248, 0, 0), 0},
      {"long up-left", false, -1000, 1000, 0, 0, travel(-1000, 0, 0), -travel(1000, 0, 0)},
      {"largest without wrap", false, 2040, -8, 0, 0, travel(2040, 0, 0), -travel(-8, 0, 0)},
      {"binary scale 3", false, 512, -512, 3, 0, travel(512, 0, 3), -travel(-512, 0, 3)},
      {"binary scale 7", false, 1024, 0, 7, 0, travel(1024, 0, 7), 0},
      {"linear 255 stops", false, 1024, 1024, 0, 255, 0, 0},
      {"linear 64", false, -96, 40, 0, 64, travel(-96, 64, 0), -travel(40, 64, 0)},
      {"short", true, 15, -16, 0, 0, 2 * travel(15, 0, 0), -2 * travel(-16, 0, 0)},
      {"short binary 2", true, -7, 5, 2, 0, 2 * travel(-7, 0, 2), -2 * travel(5, 0, 2)},
      {"short linear 100", true, 1, 1, 0, 100, 2 * travel(1, 100, 0), -2 * travel(1, 100, 0)},
  };
  uint64_t t = 1000;
  for (const row& r : rows) {
    dl = display_list{};
    s->vector_memory = dl.memory.data();
    dl.cntr();
    dl.stat(7, 255);
    dl.scal(r.bin, r.linear);
    if (r.short_vector) dl.svec(r.dx, r.dy, 7);
    else dl.vctr(r.dx, r.dy, 7);
    dl.halt();
    t = run_picture(t) + 1000;
    ASSERT_EQ(s->list.count, 2u) << r.name;
    const vector_point& p = s->list.points[1];
    EXPECT_EQ(p.x / 65536.0, 125 + r.ex) << r.name;
    EXPECT_EQ(p.y / 65536.0, 140 + r.ey) << r.name;
    EXPECT_EQ(p.colour, 7) << r.name;
    EXPECT_EQ(p.intensity, 223) << r.name;
  }
}

// Steps after a go (each 8 units): halted-half step, IDLE1, then one per handler; the vector's
// strobe 3 adds its beam time, the HALT's strobe 3 sets the halt, which shows from the next unit.
TEST_F(avg_test, halt_becomes_visible_at_the_exact_vector_clock) {
  struct row {
    const char* name;
    int dx, dy;
    bool short_vector;
    uint64_t beam;   // strobe 3 time of the vector
    uint64_t steps;  // steps before the HALT's strobe 3
  };
  const row rows[] = {
      // dx 64: 5 normalisation shifts, 0x8000 >> 5.
      {"vctr 64", 64, 0, false, 0x400, 11},
      // zero length: normalisation stops after 16 shifts, timer 0x7FFF.
      {"vctr zero", 0, 0, false, 1, 11},
      // -2048: one shift, 0x8000 >> 1.
      {"vctr -2048 shifted once", -2048, 0, false, 0x4000, 11},
      // SVEC 1: dvx 0x100, 3 shifts, only the timer's low byte counts: 0x100 >> 3.
      {"svec 1", 1, 0, true, 0x20, 9},
      // SVEC zero: low byte 0xFF after the shifts, one unit.
      {"svec zero", 0, 0, true, 1, 9},
  };
  uint64_t t0 = 8000;
  for (const row& r : rows) {
    dl = display_list{};
    s->vector_memory = dl.memory.data();
    if (r.short_vector) dl.svec(r.dx, r.dy, 1);
    else dl.vctr(r.dx, r.dy, 1);
    dl.halt();
    avg_go(*s, t0);
    const uint64_t halt_time = t0 + r.steps * 8 + r.beam;
    EXPECT_EQ(avg_halted(*s, halt_time), 0u) << r.name;
    EXPECT_EQ(avg_halted(*s, halt_time + 1), 1u) << r.name;
    EXPECT_EQ(s->halt_time, halt_time) << r.name;
    t0 = halt_time + 100000;
  }
}

TEST_F(avg_test, hand_over_skips_empty_lists_and_pictures_already_handed_over) {
  dl.stat(1, 200);
  dl.vctr(80, 0, 7);
  dl.halt();
  recorder r;
  // A go immediately followed by another: nothing drawn yet, nothing handed over.
  avg_go(*s, 1000);
  avg_run(*s, 1008);
  EXPECT_EQ(avg_hand_over_picture(*s, r), -1);
  avg_go(*s, 1008);
  avg_run(*s, 20000);
  // The board's go write: run, hand over, go.
  EXPECT_EQ(avg_hand_over_picture(*s, r), 1);
  EXPECT_EQ(r.lines.at(0).colour, 0xFFFF0000u);  // blue
  avg_go(*s, 20000);
  avg_run(*s, 40000);
  // A reset write hands the picture over and keeps the list ...
  EXPECT_EQ(avg_hand_over_picture(*s, r), 1);
  avg_reset(*s, 40000);
  EXPECT_EQ(s->list.count, 1u);
  // ... so the next go or reset write finds the same picture and hands nothing over.
  avg_run(*s, 50000);
  EXPECT_EQ(avg_hand_over_picture(*s, r), -1);
  avg_go(*s, 50000);
  // A second go at the same time: the list of the go at that time is empty.
  EXPECT_EQ(avg_hand_over_picture(*s, r), -1);
  avg_go(*s, 50000);
  EXPECT_EQ(r.begins, 2);
  EXPECT_EQ(r.ends, 2);
}

// Through the struct of callbacks, with the picture still unfinished (a go while running).
TEST_F(avg_test, callback_hand_over_of_an_unfinished_picture) {
  dl.stat(7, 255);
  for (int i = 0; i < 20; ++i) dl.vctr(i % 2 ? -200 : 200, 8, 7);
  dl.halt();
  avg_go(*s, 0);
  avg_run(*s, 5000);
  ASSERT_EQ(s->done, 0u);
  const uint32_t partial = s->list.count;
  ASSERT_GT(partial, 0u);
  ASSERT_LT(partial, 20u);
  struct counts {
    int begins = 0, lines = 0, ends = 0;
  } c;
  picture_sink sink{};
  sink.context = &c;
  sink.begin_picture = [](void* ctx) { ++static_cast<counts*>(ctx)->begins; };
  sink.draw_line = [](void* ctx, float, float, float, float, uint32_t, int) { ++static_cast<counts*>(ctx)->lines; };
  sink.end_picture = [](void* ctx) { ++static_cast<counts*>(ctx)->ends; };
  EXPECT_EQ(avg_hand_over_picture(*s, sink), static_cast<int>(partial));
  EXPECT_EQ(c.begins, 1);
  EXPECT_EQ(c.lines, static_cast<int>(partial));
  EXPECT_EQ(c.ends, 1);
  // A go while running restarts at pc 0 with an empty list.
  avg_go(*s, 5000);
  EXPECT_EQ(s->list.count, 0u);
  EXPECT_EQ(s->pc, 0u);
  // Null callbacks are skipped.
  avg_run(*s, 12000);
  picture_sink none{};
  EXPECT_GE(avg_hand_over_picture(*s, none), 0);
}

TEST_F(avg_test, reset_halts_and_clears_scales_and_colour_but_not_intensity) {
  dl.stat(5, 99);
  dl.scal(3, 77);
  dl.jmp(4);  // never halts
  avg_go(*s, 0);
  avg_run(*s, 2000);
  ASSERT_EQ(s->colour, 5);
  ASSERT_EQ(s->intensity, 99);
  ASSERT_EQ(s->bin_scale, 3);
  ASSERT_EQ(s->scale, 77);
  EXPECT_EQ(avg_halted(*s, 3000), 0u);
  avg_reset(*s, 3000);
  EXPECT_EQ(s->colour, 0);
  EXPECT_EQ(s->scale, 0);
  EXPECT_EQ(s->bin_scale, 0);
  EXPECT_EQ(s->intensity, 99);
  EXPECT_EQ(avg_halted(*s, 3000), 1u);
  const uint16_t pc = s->pc;
  avg_run(*s, 100000);
  EXPECT_EQ(s->pc, pc);  // nothing is fetched while halted after a reset
  EXPECT_EQ(avg_halted(*s, 100000), 1u);
}

TEST_F(avg_test, vector_with_zero_z_is_a_move_the_next_stroke_starts_from) {
  dl.stat(2, 255);
  dl.vctr(40, 0, 0);
  dl.vctr(0, 40, 7);
  dl.halt();
  run_picture(0);
  ASSERT_EQ(s->list.count, 2u);
  EXPECT_EQ(s->list.points[0].intensity, 0);
  recorder r;
  EXPECT_EQ(avg_hand_over_picture(*s, r), 1);
  EXPECT_EQ(r.lines[0].x0, float(125 + travel(40, 0, 0)));
  EXPECT_EQ(r.lines[0].y0, 140.0f);
}

// Subroutines nest through four stack slots; a fifth nested call overwrites the first return
// address, so the outermost RTS goes back into the deepest caller and the program never halts.
TEST_F(avg_test, subroutine_stack_has_four_slots) {
  for (int depth : {4, 5}) {
    dl = display_list{};
    s->vector_memory = dl.memory.data();
    dl.jsr(0x100);
    dl.halt();
    for (int level = 0; level + 1 < depth; ++level) {
      dl.at = 0x100 + 0x20 * level;
      dl.jsr(0x100 + 0x20 * (level + 1));
      dl.stat(1, 255);
      dl.svec(1, 0, 7);
      dl.rts();
    }
    dl.at = 0x100 + 0x20 * (depth - 1);
    dl.svec(0, 1, 7);
    dl.rts();
    const uint64_t t = uint64_t(depth) * 10000000;
    avg_go(*s, t);
    avg_run(*s, t + 1000000);
    if (depth == 4) {
      EXPECT_EQ(s->done, 1u);
      EXPECT_EQ(s->list.count, 4u);  // deepest stroke, then one per level on the way back
      EXPECT_EQ(s->sp, 0u);
    } else {
      EXPECT_EQ(s->done, 0u);
      EXPECT_GT(s->list.count, 100u);
    }
  }
}

TEST_F(avg_test, picture_keeps_its_first_16384_points_and_never_halts) {
  dl.stat(3, 255);
  dl.vctr(8, 0, 7);
  dl.cntr();
  dl.jmp(2);
  avg_go(*s, 0);
  for (uint64_t t = 0; t < 8000000; t += 6144 * 8) EXPECT_EQ(avg_halted(*s, t), 0u);
  ASSERT_EQ(s->list.count, vector_list_capacity);
  EXPECT_GT(s->dropped_points, 1000u);
  const vector_point& last = s->list.points[vector_list_capacity - 1];
  EXPECT_EQ(last.x, beam_centre_x);
  EXPECT_EQ(last.intensity, 0);
  const vector_point& stroke = s->list.points[vector_list_capacity - 2];
  EXPECT_EQ(stroke.x / 65536.0, 125 + travel(8, 0, 0));
  EXPECT_EQ(stroke.intensity, 223);
  recorder r;
  EXPECT_EQ(avg_hand_over_picture(*s, r), 8192);
}

// Vector memory full of noise: the generator runs to its limits without faults.
TEST_F(avg_test, random_vector_memory_runs_safely) {
  const uint32_t seed = std::random_device{}();
  std::printf("random vector memory seed %u\n", seed);
  std::mt19937 rng(seed);
  for (int round = 0; round < 4; ++round) {
    for (uint8_t& b : dl.memory) b = static_cast<uint8_t>(rng());
    // Turn every byte that would decode as HALT into a JMP so the noise never stops (first
    // round keeps them). Every byte, not only even ones: in noise an opcode fetch can land on
    // either byte of a word.
    for (size_t a = 0; round > 0 && a < dl.memory.size(); ++a) {
      if ((dl.memory[a] >> 5) == 1) dl.memory[a] |= 0xE0;
    }
    avg_go(*s, uint64_t(round) * 50000000);
    avg_run(*s, uint64_t(round) * 50000000 + 40000000);
    ASSERT_LE(s->list.count, vector_list_capacity) << "seed " << seed;
    if (round > 0) {
      EXPECT_EQ(s->done, 0u) << "seed " << seed;
    }
    recorder r;
    const int lines = avg_hand_over_picture(*s, r);
    for (const line& l : r.lines) ASSERT_TRUE(std::isfinite(l.x1) && std::isfinite(l.y1)) << "seed " << seed;
    ASSERT_LE(lines, static_cast<int>(vector_list_capacity)) << "seed " << seed;
  }
}

// Strobe 0 and 1 compute normalisation and binary scaling in one go; they must equal the shift
// loops bit for bit. A PROM that runs one strobe per step from state 0 exercises them alone.
TEST(avg_strobes, normalise_and_binary_scale_equal_the_shift_loops) {
  std::array<uint8_t, 256> prom{};
  for (int op : {0, 2}) {
    prom[0x80 | (op << 4) | 0] = 12;  // STROBE0
    prom[0x80 | (op << 4) | 1] = 13;  // STROBE1
  }
  const std::vector<uint8_t> memory(16384, 0);
  auto s = std::make_unique<avg_state>();
  const uint16_t xs[] = {0,      1,      2,      0x7F,   0x80,   0x3FF,  0x400,  0x7FF,  0x800,  0xFFF, 0x1000,
                         0x1001, 0x17FF, 0x1800, 0x1BFF, 0x1C00, 0x1F00, 0x1FFE, 0x1FFF, 0x0555, 0x1AAA};
  auto reference = [](uint16_t& dvx, uint16_t& dvy, uint16_t& timer, int op) {
    const uint16_t sv = (op & 2) ? 0x80 : 0;
    for (int i = 0; i < 16; ++i) {
      const bool y_ok = ((dvy >> 12) & 1) == ((dvy >> 11) & 1);
      const bool x_ok = ((dvx >> 12) & 1) == ((dvx >> 11) & 1);
      if (!y_ok || !x_ok) break;
      dvy = static_cast<uint16_t>((dvy & 0x1000) | ((dvy << 1) & 0x1FFF));
      dvx = static_cast<uint16_t>((dvx & 0x1000) | ((dvx << 1) & 0x1FFF));
      timer = static_cast<uint16_t>((timer >> 1) | 0x4000 | sv);
    }
    if (op & 2) timer &= 0xFF;
  };
  avg_init(*s, prom.data(), memory.data());
  uint16_t timer_in = 0;
  for (int op : {0, 2}) {
    for (uint16_t dvx : xs) {
      for (uint16_t dvy = 0; dvy < 0x2000; ++dvy) {
        timer_in = static_cast<uint16_t>(timer_in * 31 + 7) & 0x7FFF;
        s->clock = 0;
        s->state = 0;
        s->halt = 0;
        s->op = static_cast<uint8_t>(op);
        s->dvx = dvx;
        s->dvy = dvy;
        s->timer = timer_in;
        avg_run(*s, 1);
        uint16_t rx = dvx, ry = dvy, rt = timer_in;
        reference(rx, ry, rt, op);
        ASSERT_EQ(s->dvx, rx) << "op " << op << " dvx " << dvx << " dvy " << dvy;
        ASSERT_EQ(s->dvy, ry) << "op " << op << " dvx " << dvx << " dvy " << dvy;
        ASSERT_EQ(s->timer, rt) << "op " << op << " dvx " << dvx << " dvy " << dvy;
      }
    }
    for (int bin = 0; bin < 8; ++bin) {
      for (uint16_t t = 0; t < 0x8000; t += 0x123) {
        s->clock = 0;
        s->halt = 0;
        s->op = static_cast<uint8_t>(op);
        s->state = 1;
        s->bin_scale = static_cast<uint8_t>(bin);
        s->timer = t;
        avg_run(*s, 1);
        uint16_t rt = t;
        for (int i = 0; i < bin; ++i) rt = static_cast<uint16_t>((rt >> 1) | 0x4000 | ((op & 2) ? 0x80 : 0));
        if (op & 2) rt &= 0xFF;
        ASSERT_EQ(s->timer, rt) << "op " << op << " bin " << bin << " timer " << t;
      }
    }
  }
}

}  // namespace

// Mathbox: microprograms from readable microcode, busy time, divider and random generator.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "display_list.h"
#include "machine/chips/mathbox/mathbox.h"
#include "prom_source.h"

namespace {

// Couples a mathbox with the RAM it works on. load hands out a raw pointer to ram and results are
// read back from that array, so a loaded rig has to stay where it is: moving it would give ram a
// new address.
struct mathbox_rig {
  std::unique_ptr<mathbox_state> m = std::make_unique<mathbox_state>();
  std::array<uint8_t, 4096> ram{};

  void load(const uint8_t* image) { mathbox_init(*m, image, ram.data()); }
  // Words are stored high byte first, so w runs from 0 to 2047; neither accessor wraps or checks a
  // larger index.
  uint16_t word(uint32_t w) const { return static_cast<uint16_t>((ram[2 * w] << 8) | ram[2 * w + 1]); }
  void set_word(uint32_t w, uint16_t v) {
    ram[2 * w] = static_cast<uint8_t>(v >> 8);
    ram[2 * w + 1] = static_cast<uint8_t>(v);
  }
  // Register 1 takes the high byte and register 2 the low byte: 0x1F0 goes out as 0x01, then 0xF0.
  void set_ma(uint32_t ma, uint64_t t) {
    mathbox_write(*m, 1, static_cast<uint8_t>(ma >> 8), t);
    mathbox_write(*m, 2, static_cast<uint8_t>(ma), t);
  }
};

// EXPECT is used because gtest's ASSERT macros cannot return from a function with a result; after
// an assembly error the test carries on with whatever the image holds.
std::array<uint8_t, 4096> assemble(const std::string& text) {
  std::array<uint8_t, 4096> image{};
  std::string error;
  EXPECT_EQ(assemble_mathbox({{"inline", text}}, image, error), 0) << error;
  return image;
}

std::array<uint8_t, 4096> test_image() {
  std::array<uint8_t, 4096> image{};
  const std::vector<uint8_t> file = read_binary(CORVANE_MATHBOX_TEST_IMAGE);
  EXPECT_EQ(file.size(), 4096u) << CORVANE_MATHBOX_TEST_IMAGE;
  // The smaller size bounds the copy, so a missing or short file leaves zeros at the end instead
  // of reading past the vector.
  std::copy_n(file.begin(), std::min<size_t>(file.size(), 4096), image.begin());
  return image;
}

// r = M x (v - t) by the demo routine "rotate", with the matrix at two places (ma bit 8 set in
// the second); 30 microinstructions and 9 multiplies.
TEST(mathbox, matrix_times_vector_routine) {
  const auto image = test_image();
  for (uint32_t ma : {0x040u, 0x1F0u}) {
    mathbox_rig r;
    r.load(image.data());
    const int16_t v[3] = {100, 50, -30};
    const int16_t tr[3] = {20, -30, 10};
    // 1.14 fixed point: 1.0, 0.5, 0 / -1.0, 0, 1.5 / 0.25, -0.5, -1.0
    const uint16_t mat[3][3] = {{0x4000, 0x2000, 0x0000}, {0xC000, 0x0000, 0x6000}, {0x1000, 0xE000, 0xC000}};
    for (int i = 0; i < 3; ++i) {
      r.set_word(i, static_cast<uint16_t>(v[i]));
      r.set_word(3 + i, static_cast<uint16_t>(tr[i]));
      // Each matrix row takes four words, addressed as ma * 4 + column, and the fourth is left
      // unset. With ma 0x040 row 0 starts at word 256; with 0x1F0 it starts at word 1984.
      for (int j = 0; j < 3; ++j) r.set_word(((ma + i) << 2) + j, mat[i][j]);
    }
    const uint64_t t = 123456;
    r.set_ma(ma, t);
    // Writing register 0 runs the whole routine within the call, so the results can be checked at
    // once; the busy time is only reported.
    mathbox_write(*r.m, 0, 0, t);
    // d = (80, 80, -40): r0 = 80 + 40, r1 = -80 - 60, r2 = 20 - 40 + 40
    EXPECT_EQ(static_cast<int16_t>(r.word(6)), 120) << "ma " << ma;
    EXPECT_EQ(static_cast<int16_t>(r.word(7)), -140) << "ma " << ma;
    EXPECT_EQ(static_cast<int16_t>(r.word(8)), 20) << "ma " << ma;
    EXPECT_EQ(r.m->ma, ma + 3);
    // A step costs 5 time units and a multiply 33 more: 150 + 297 = 447. The end is exclusive, so
    // 446 still reads busy and 447 does not.
    EXPECT_EQ(r.m->busy_until, t + 30 * 5 + 9 * 33);
    EXPECT_EQ(mathbox_busy(*r.m, t + 446), 1u);
    EXPECT_EQ(mathbox_busy(*r.m, t + 447), 0u);
    // Inputs are untouched.
    EXPECT_EQ(static_cast<int16_t>(r.word(0)), 100);
    EXPECT_EQ(r.word(((ma + 2) << 2) + 2), 0xC000);
  }
}

// Single microprograms, each checking one rule of a step.
TEST(mathbox, microinstruction_rules) {
  struct row {
    const char* name;
    const char* source;
    std::vector<std::pair<uint32_t, uint16_t>> ram_in;
    uint32_t ma;
    std::vector<std::pair<uint32_t, uint16_t>> ram_out;
    // A mac leaves 0 or -1 in each operand, by its sign. From -5 and 7, the first mac by 1.0 adds
    // -12 and leaves -1 and 0; the second adds -1, giving -13 (0xFFF3).
    int16_t a, b;
    // A mac adds (a - b) * word * 4, which puts the integer part of a 1.14 product in the high
    // half that sta stores: (300 - 100) * 0x2000 * 4 = 100 << 16.
    uint32_t acc;
    uint32_t steps, macs;
  };
  // clang-format off
  const row rows[] = {
    {"clr and lac before sta in one step", " lac 1\n clr lac sta hlt 2\n",
    {{1, 0x1234}, {2, 0x5678}}, 0, {{2, 0x5678}}, 0, 0, 0x56780000u, 2, 0},
    {"mac uses the operands from before the step's loads", " lda 1\n ldb 2\n mac lda ldb 3\n sta hlt 4\n",
    {{1, 300}, {2, 100}, {3, 0x2000}}, 0, {{4, 100}}, 0x2000, 0x2000, 100u << 16, 4, 1},
    {"mac leaves only the signs", " lda 1\n ldb 2\n mac 3\n mac 3\n sta hlt 4\n",
    {{1, 0xFFFB}, {2, 7}, {3, 0x4000}}, 0, {{4, 0xFFF3}}, -1, 0, 0xFFF30000u, 5, 2},
    {"32-bit wrapping multiply", " lda 1\n ldb 2\n mac 1\n sta hlt 3\n",
    {{1, 0x7FFF}, {2, 0x8000}}, 0, {{3, 0xFFFA}}, 0, -1, 0xFFFA0004u, 4, 1},
    {"inc after the address is formed", " inc ma+1\n lac ma+1\n sta hlt 0\n",
    {{9, 0xAAAA}, {13, 0x5555}}, 2, {{0, 0x5555}}, 0, 0, 0x55550000u, 3, 0},
    {"ma wraps at 9 bits", " inc ma+3\n lac ma+3\n sta hlt 127\n",
    {{2047, 0x1111}, {3, 0x2222}}, 0x1FF, {{127, 0x2222}}, 0, 0, 0x22220000u, 3, 0},
    {"lac replaces the low half", " lda 1\n ldb 2\n mac 1\n lac 3\n sta hlt 4\n",
    {{1, 3}, {2, 0}, {3, 0x0007}}, 0, {{4, 7}}, 0, 0, 0x00070000u, 5, 1},
  };
  // clang-format on
  for (const row& c : rows) {
    const auto image = assemble(c.source);
    // A new rig for each row starts with zeroed RAM, so no word or register carries over from the
    // row before.
    mathbox_rig r;
    r.load(image.data());
    for (auto [w, v] : c.ram_in) r.set_word(w, v);
    r.set_ma(c.ma, 0);
    mathbox_write(*r.m, 0, 0, 1000);
    for (auto [w, v] : c.ram_out) EXPECT_EQ(r.word(w), v) << c.name << ": word " << w;
    EXPECT_EQ(r.m->a, c.a) << c.name;
    EXPECT_EQ(r.m->b, c.b) << c.name;
    EXPECT_EQ(static_cast<uint32_t>(r.m->acc), c.acc) << c.name;
    EXPECT_EQ(r.m->busy_until, 1000 + 5 * c.steps + 33 * c.macs) << c.name;
    // Zero here shows that the program ended at its own hlt and not at the step limit.
    EXPECT_EQ(r.m->runaway_stops, 0u) << c.name;
  }
}

TEST(mathbox, start_ff_wraps_within_the_last_page) {
  const auto image = test_image();
  mathbox_rig r;
  r.load(image.data());
  r.set_word(10, 0xBEEF);
  // The start value is multiplied by 4, so 0xFF begins at 1020. Four steps reach 1023, the fifth
  // wraps to 768 and halts, which leaves pc at 769.
  mathbox_write(*r.m, 0, 0xFF, 500);
  EXPECT_EQ(r.word(11), 0xBEEF);
  EXPECT_EQ(r.m->busy_until, 500u + 5 * 5);
  EXPECT_EQ(r.m->pc, 769u);
}

// A page without a halt stops after 100000 steps; the busy time counts every step taken.
TEST(mathbox, runaway_microprogram_stops_at_the_step_limit) {
  std::string src = " org 256\n mac 0\n";
  // The mac and 255 nops fill all 256 places of the page, because an unwritten place would halt
  // the program.
  for (int i = 1; i < 256; ++i) src += " nop 5\n";
  const auto image = assemble(src);
  mathbox_rig r;
  r.load(image.data());
  mathbox_write(*r.m, 0, 0x40, 10);
  // Rounded up, since the last, partial round also begins with the mac: 100000 steps make 390 full
  // rounds and 160 more steps, so 391 multiplies and a final pc of 416.
  const uint64_t macs = (mathbox_step_limit + 255) / 256;  // every time the page comes round
  EXPECT_EQ(r.m->busy_until, 10 + 5ull * mathbox_step_limit + 33 * macs);
  EXPECT_EQ(r.m->runaway_stops, 1u);
  EXPECT_EQ(r.m->pc, 256u + mathbox_step_limit % 256);
  // Unwritten microinstructions halt at once.
  mathbox_write(*r.m, 0, 0x00, 100);
  // One step from time 100 ends at 105, although the runaway run was busy far beyond that: a new
  // start replaces the old busy time.
  EXPECT_EQ(r.m->busy_until, 105u);
}

TEST(mathbox, reset_clears_pc_ma_and_busy_but_keeps_the_divider) {
  const auto image = test_image();
  mathbox_rig r;
  r.load(image.data());
  mathbox_write(*r.m, 6, 0x20, 0);
  mathbox_write(*r.m, 7, 0x00, 0);
  mathbox_write(*r.m, 4, 0x40, 0);
  mathbox_write(*r.m, 5, 0x00, 0);
  r.set_ma(0x123, 0);
  mathbox_write(*r.m, 0, 0, 1000);
  // Without this check the idle result after the reset could pass for a program that had never
  // been busy.
  ASSERT_EQ(mathbox_busy(*r.m, 1001), 1u);
  mathbox_reset(*r.m);
  EXPECT_EQ(mathbox_busy(*r.m, 1001), 0u);
  EXPECT_EQ(r.m->pc, 0u);
  EXPECT_EQ(r.m->ma, 0u);
  EXPECT_EQ(mathbox_quotient_high(*r.m), 0x20);
  EXPECT_EQ(mathbox_quotient_low(*r.m), 0x00);
}

TEST(mathbox, divider) {
  // Values are 1.14 fixed point. An ordinary quotient is dividend * 0x4000 / divisor, rounded
  // down, and results that do not fit are held at 0x7FFF.
  struct row {
    uint16_t dividend, divisor, quotient;
  };
  // clang-format off
  const row rows[] = {
    {0x2000, 0x4000, 0x2000},  // 0.5
    {0x1000, 0x3000, 0x1555},  // 1/3
    {0x4000, 0x4000, 0x4000},  // 1.0
    {0x7FFF, 0x4000, 0x7FFF},
    {0x8000, 0x4000, 0x7FFF},  // 2.0 does not fit
    {0x1234, 0x0000, 0x7FFF},  // by zero
    {0x0000, 0x1234, 0x0000},
    {0x0100, 0xFFFF, 0x0000},  // the working dividend shifts out of 16 bits
    {0x0FFF, 0x2000, 0x1FFE},
  };
  // clang-format on
  std::array<uint8_t, 4096> image{};
  mathbox_rig r;
  r.load(image.data());
  for (const row& c : rows) {
    mathbox_write(*r.m, 6, static_cast<uint8_t>(c.dividend >> 8), 0);
    mathbox_write(*r.m, 7, static_cast<uint8_t>(c.dividend), 0);
    // The divisor has to follow the dividend, because writing its high byte fixes the dividend
    // used.
    mathbox_write(*r.m, 4, static_cast<uint8_t>(c.divisor >> 8), 0);
    mathbox_write(*r.m, 5, static_cast<uint8_t>(c.divisor), 0);
    const uint16_t q = static_cast<uint16_t>((mathbox_quotient_high(*r.m) << 8) | mathbox_quotient_low(*r.m));
    EXPECT_EQ(q, c.quotient) << std::hex << c.dividend << " / " << c.divisor;
  }
  // The dividend counts as it was when the divisor's high byte was written.
  mathbox_write(*r.m, 6, 0x20, 0);
  mathbox_write(*r.m, 7, 0x00, 0);
  mathbox_write(*r.m, 4, 0x40, 0);
  // This late change would make the quotient 0x1000 if it counted; the expected high byte 0x20
  // comes from the earlier 0x2000.
  mathbox_write(*r.m, 6, 0x10, 0);
  mathbox_write(*r.m, 5, 0x00, 0);
  EXPECT_EQ(mathbox_quotient_high(*r.m), 0x20);
}

// Reference generator: one step per 4 vector-clock units, NOT(bit 22 XOR bit 4) shifted in.
struct reference_prng {
  uint32_t reg = 0;
  uint64_t time = 0;
  void advance(uint64_t t) {
    // Counts the multiples of 4 passed, not elapsed time / 4, so splitting an interval gives the
    // same total: 1003 to 1004 is one step, 1004 to 1007 none. t must not be before time, or the
    // unsigned difference becomes huge.
    for (uint64_t n = (t >> 2) - (time >> 2); n > 0; --n)
      reg = ((reg << 1) | (~((reg >> 22) ^ (reg >> 4)) & 1)) & 0x7FFFFF;
    time = t;
  }
};

TEST(mathbox, random_generator_follows_time) {
  const uint32_t seed = std::random_device{}();
  // Printed so that a failing sequence can be repeated with the same seed.
  std::printf("random generator seed %u\n", seed);
  std::mt19937_64 rng(seed);
  std::array<uint8_t, 4096> image{};
  mathbox_rig r;
  r.load(image.data());

  EXPECT_EQ(mathbox_prng_read(*r.m, 1000), 0) << "stopped";
  mathbox_prng_control(*r.m, 0x80, 1003);
  reference_prng ref;
  ref.time = 1003;
  uint64_t t = 1003;
  bool nonzero = false;
  for (int i = 0; i < 3000; ++i) {
    // Mostly short gaps, including zero, with every hundredth up to 199999 to exercise long
    // catch-ups.
    t += (i % 100 == 99) ? rng() % 200000 : rng() % 64;
    ref.advance(t);
    const uint8_t got = mathbox_prng_read(*r.m, t);
    ASSERT_EQ(got, static_cast<uint8_t>(ref.reg >> 8)) << "seed " << seed << " read " << i << " t " << t;
    ASSERT_EQ(mathbox_prng_read(*r.m, t), got) << "same time twice";
    nonzero |= got != 0;
  }
  // Guards against a comparison that passes only because both generators stay at 0.
  EXPECT_TRUE(nonzero);
  // Stopping clears it; it stays 0 while stopped and restarts from 0.
  mathbox_prng_control(*r.m, 0x7F, t + 40);
  EXPECT_EQ(mathbox_prng_read(*r.m, t + 4000), 0);
  mathbox_prng_control(*r.m, 0x80, t + 4000);
  ref.reg = 0;
  ref.time = t + 4000;
  // 160 units are exactly 40 steps, whatever the alignment of t.
  ref.advance(t + 4000 + 4 * 40);
  EXPECT_EQ(mathbox_prng_read(*r.m, t + 4000 + 4 * 40), static_cast<uint8_t>(ref.reg >> 8));
  // Compares all 23 bits, where a read shows only bits 8 to 15.
  EXPECT_EQ(r.m->prng, ref.reg);
}

// PROM nibbles: ctrl high / low nibble in the first two KiB, direct bit and address bits 6-4,
// then address bits 3-0.
TEST(mathbox, prom_unpacking) {
  // One microinstruction is spread over the same index in four 1 KiB quarters, at 0, 0x400, 0x800
  // and 0xC00.
  std::array<uint8_t, 4096> image{};
  image[5] = 0xFA;      // ctrl high nibble A (high nibble of the byte ignored)
  image[0x405] = 0x35;  // ctrl low nibble 5
  // The low nibble D is binary 1101: bit 3 sets direct and the other three bits give 5, which
  // joins the C below as address 0x5C.
  image[0x805] = 0xFD;  // direct, address bits 6-4 = 5
  image[0xC05] = 0x7C;  // address bits 3-0 = C
  image[6] = 0x01;
  image[0x806] = 0x07;  // indirect, address bits 6-4 = 7
  mathbox_rig r;
  r.load(image.data());
  EXPECT_EQ(r.m->ctrl[5], 0xA5);
  EXPECT_EQ(r.m->addr[5], 0x5C);
  EXPECT_EQ(r.m->direct[5], 1);
  EXPECT_EQ(r.m->ctrl[6], 0x10);
  EXPECT_EQ(r.m->addr[6], 0x70);
  EXPECT_EQ(r.m->direct[6], 0);
}

}  // namespace

// The masked ALU forms of generated code (alu_masked.h) agree with the shared rules of machine/cpu6809/alu.h on every
// flag they compute: all 8-bit operands and carries, and a sweep of 16-bit operands.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "machine/cpu6809/alu_masked.h"

namespace {

using namespace m6809;

// M is the set of flags the caller wants computed. Each result must match the reference there and
// hold zero in every other flag bit, so leaving a stray flag set fails too. A failed ASSERT leaves
// only this helper, and the instantiations for other masks still run.
template <uint8_t M>
void check_8bit() {
  // The counters are wider than the operands because a uint8_t would wrap from 255 to 0 and never
  // end the loop.
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned b = 0; b < 256; ++b)
      for (unsigned c = 0; c < 2; ++c) {
        const auto x = static_cast<uint8_t>(a), y = static_cast<uint8_t>(b);
        const alu8 add = masked::add8<M>(x, y, c), ref_add = m6809::add8(x, y, c);
        ASSERT_EQ(add.r, ref_add.r);
        ASSERT_EQ(add.f, ref_add.f & M) << "add8 " << a << " " << b << " " << c;
        const alu8 sub = masked::sub8<M>(x, y, c), ref_sub = m6809::sub8(x, y, c);
        ASSERT_EQ(sub.r, ref_sub.r);
        // A flag in M but outside sub8_flags is expected as zero, whatever the reference returns
        // for it.
        ASSERT_EQ(sub.f, ref_sub.f & M & sub8_flags) << "sub8 " << a << " " << b << " " << c;
      }
  for (unsigned a = 0; a < 256; ++a) {
    const auto x = static_cast<uint8_t>(a);
    ASSERT_EQ(masked::inc8<M>(x).f, m6809::inc8(x).f & M & inc_flags) << "inc8 " << a;
    ASSERT_EQ(masked::dec8<M>(x).f, m6809::dec8(x).f & M & dec_flags) << "dec8 " << a;
    ASSERT_EQ(masked::inc8<M>(x).r, m6809::inc8(x).r);
    ASSERT_EQ(masked::dec8<M>(x).r, m6809::dec8(x).r);
  }
}

template <uint8_t M>
void check_16bit(uint32_t seed) {
  std::mt19937 rng(seed);
  const uint16_t edges[] = {0x0000, 0x0001, 0x7FFF, 0x8000, 0x8001, 0xFFFF, 0x00FF, 0x0100};
  auto value = [&](int i) { return i < 8 ? edges[i] : static_cast<uint16_t>(rng()); };
  for (int i = 0; i < 600; ++i)
    for (int j = 0; j < 600; ++j) {
      // Index 8 stands for a fresh random draw. The 64 edge pairs are thus all crossed, i = 3 with
      // j = 20 pairs 0x8000 with a random y, and from 8 up both operands are random.
      const uint16_t x = value(i % 600 < 8 ? i : 8), y = value(j < 8 ? j : 8);
      const alu16 add = masked::add16<M>(x, y), ref_add = m6809::add16(x, y);
      ASSERT_EQ(add.r, ref_add.r);
      ASSERT_EQ(add.f, ref_add.f & M) << "add16 " << x << " " << y;
      const alu16 sub = masked::sub16<M>(x, y), ref_sub = m6809::sub16(x, y);
      ASSERT_EQ(sub.r, ref_sub.r);
      ASSERT_EQ(sub.f, ref_sub.f & M) << "sub16 " << x << " " << y;
    }
}

TEST(MaskedAlu, EveryFlagSetAgreesWithTheSharedRules) {
  check_8bit<fHNZVC>();
  check_8bit<fC>();
  check_8bit<fZ>();
  check_8bit<fN | fV>();
  check_8bit<fH>();
  // Printed so that a failing sweep can be replayed. Each call below restarts its generator from
  // this seed, so all four masks see the same operands.
  const uint32_t seed = std::random_device{}();
  std::printf("16-bit sweep seed: %u\n", seed);
  check_16bit<fNZVC>(seed);
  check_16bit<fC>(seed);
  check_16bit<fZ | fV>(seed);
  check_16bit<fN>(seed);
}

}  // namespace

// The bulk advance of pokey_run must give exactly what single cycles give: the same register
// writes are played into two chips, one run with pokey_run and one with pokey_run_stepwise,
// and every sample and every state field is compared after each stretch.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <vector>

#include "machine/chips/pokey/pokey.h"
#include "pokey_compare.h"

namespace {

uint32_t test_seed() {
  if (const char* e = std::getenv("CORVANE_SEED")) return static_cast<uint32_t>(std::strtoul(e, nullptr, 10));
  return std::random_device{}();
}

struct twin {
  pokey_state bulk;
  pokey_state single;
};

void init_twin(twin& t) {
  pokey_init(t.bulk, 1512000, 44100);
  pokey_set_output_filter(t.bulk, 20.0, 1.0);
  t.single = t.bulk;
}

// Writes and runs chosen at random, weighted toward what a music driver does: mostly AUDF and
// AUDC changes, sometimes AUDCTL, STIMER and SKCTL (including init mode and the serial bits).
uint8_t random_value_for(std::mt19937& rng, int reg) {
  std::uniform_int_distribution<int> byte(0, 255), pick(0, 9);
  switch (reg) {
    case 8: {  // AUDCTL: any value now and then, usually the common clock and join bits
      if (pick(rng) < 3) return static_cast<uint8_t>(byte(rng));
      static const uint8_t common[] = {0x00, 0x01, 0x40, 0x50, 0x28, 0x78, 0x11, 0x06, 0x80, 0x79};
      return common[byte(rng) % 10];
    }
    case 15: {
      static const uint8_t modes[] = {0x00, 0x03, 0x03, 0x07, 0x02, 0x01, 0x13, 0x23, 0x8B};
      return modes[byte(rng) % 9];
    }
    case 1:
    case 3:
    case 5:
    case 7: {
      static const uint8_t dist[] = {0xA0, 0xA0, 0xC0, 0x80, 0x00, 0x20, 0x40, 0x60, 0xE0, 0x10};
      return static_cast<uint8_t>(dist[byte(rng) % 10] | (byte(rng) & 15));
    }
    default: return static_cast<uint8_t>(byte(rng));
  }
}

int random_register(std::mt19937& rng) {
  std::uniform_int_distribution<int> pick(0, 99);
  const int p = pick(rng);
  if (p < 40) return (p % 4) * 2;      // AUDF1-4
  if (p < 75) return (p % 4) * 2 + 1;  // AUDC1-4
  if (p < 85) return 8;                // AUDCTL
  if (p < 90) return 9;                // STIMER
  if (p < 96) return 15;               // SKCTL
  return 10 + p % 5;                   // the ignored registers
}

uint64_t random_run(std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 9);
  const int k = kind(rng);
  if (k < 3) return std::uniform_int_distribution<uint64_t>(1, 12)(rng);
  if (k < 7) return std::uniform_int_distribution<uint64_t>(10, 600)(rng);
  return std::uniform_int_distribution<uint64_t>(600, 40000)(rng);
}

// Plays `ops` random operations; returns false (with a message) at the first difference.
::testing::AssertionResult play_twin(std::mt19937& rng, int ops, uint64_t& bulk_cycles, uint64_t& all_cycles) {
  twin t;
  init_twin(t);
  std::vector<int16_t> a(pokey_ring_size), b(pokey_ring_size);
  uint64_t sample_index = 0;
  for (int op = 0; op < ops; ++op) {
    const int writes = std::uniform_int_distribution<int>(0, 3)(rng);
    for (int w = 0; w < writes; ++w) {
      const int reg = random_register(rng);
      const uint8_t v = random_value_for(rng, reg);
      pokey_write(t.bulk, reg, v);
      pokey_write(t.single, reg, v);
    }
    // Never run past the ring: drain after at most ~1.5 rings of cycles.
    uint64_t cycles = random_run(rng);
    while (cycles > 0) {
      const uint64_t step = std::min<uint64_t>(cycles, 60000);
      pokey_run(t.bulk, step);
      pokey_run_stepwise(t.single, step);
      cycles -= step;
      all_cycles += step;
      const int na = pokey_read_samples(t.bulk, a.data(), pokey_ring_size);
      const int nb = pokey_read_samples(t.single, b.data(), pokey_ring_size);
      if (na != nb) return ::testing::AssertionFailure() << "op " << op << ": " << na << " samples != " << nb;
      for (int i = 0; i < na; ++i)
        if (a[i] != b[i])
          return ::testing::AssertionFailure()
                 << "op " << op << ": sample " << sample_index + i << " bulk " << a[i] << " != single " << b[i];
      sample_index += static_cast<uint64_t>(na);
    }
    const std::string diff = pokey_state_diff(t.bulk, t.single);
    if (!diff.empty())
      return ::testing::AssertionFailure() << "op " << op << " (cycle " << t.single.cycle << "):\n" << diff;
  }
  bulk_cycles += t.bulk.bulk_cycles;
  return ::testing::AssertionSuccess();
}

TEST(PokeyBulk, RandomWritesGiveIdenticalSamplesAndState) {
  const uint32_t seed = test_seed();
  std::cout << "seed " << seed << " (set CORVANE_SEED to repeat)\n";
  std::mt19937 rng(seed);
  uint64_t bulk = 0, all = 0;
  for (int round = 0; round < 24; ++round) {
    ASSERT_TRUE(play_twin(rng, 250, bulk, all)) << "seed " << seed << ", round " << round;
  }
  // The comparison means something only if the bulk path carried most of the time.
  EXPECT_GT(bulk, all / 2) << "bulk " << bulk << " of " << all << " cycles";
}

// Plain music traffic: tones on all four channels at the 64 kHz clock with periodic note
// changes, in running mode; also with the nine-bit polynomial and the high-pass filters on.
TEST(PokeyBulk, MusicTrafficMatchesSingleCycles) {
  for (uint8_t audctl : {uint8_t{0x00}, uint8_t{0x86}, uint8_t{0x79}}) {
    twin t;
    init_twin(t);
    for (pokey_state* s : {&t.bulk, &t.single}) {
      pokey_write(*s, 15, 0x03);
      pokey_write(*s, 8, audctl);
      pokey_write(*s, 1, 0xA6);
      pokey_write(*s, 3, 0xA4);
      pokey_write(*s, 5, 0x08);
      pokey_write(*s, 7, 0x85);
    }
    std::vector<int16_t> a(pokey_ring_size), b(pokey_ring_size);
    for (int note = 0; note < 60; ++note) {
      for (pokey_state* s : {&t.bulk, &t.single}) {
        pokey_write(*s, 0, static_cast<uint8_t>(40 + note * 7));
        pokey_write(*s, 2, static_cast<uint8_t>(90 + note * 3));
        pokey_write(*s, 4, static_cast<uint8_t>(200 - note));
        pokey_write(*s, 6, static_cast<uint8_t>(note * 11));
      }
      pokey_run(t.bulk, 25200);
      pokey_run_stepwise(t.single, 25200);
      const int na = pokey_read_samples(t.bulk, a.data(), pokey_ring_size);
      const int nb = pokey_read_samples(t.single, b.data(), pokey_ring_size);
      ASSERT_EQ(na, nb);
      for (int i = 0; i < na; ++i)
        ASSERT_EQ(a[i], b[i]) << "audctl " << int(audctl) << " note " << note << " sample " << i;
      ASSERT_EQ(pokey_state_diff(t.bulk, t.single), "") << "audctl " << int(audctl);
    }
    EXPECT_GT(t.bulk.bulk_cycles, t.bulk.cycle / 2);
  }
}

}  // namespace

namespace {

// Every value of every register, each followed by a short run, both ways.
TEST(PokeyBulk, EveryValueOfEveryRegister) {
  twin t;
  init_twin(t);
  pokey_write(t.bulk, 15, 3);
  pokey_write(t.single, 15, 3);
  std::vector<int16_t> a(pokey_ring_size), b(pokey_ring_size);
  for (int reg = 0; reg < 16; ++reg) {
    for (int v = 0; v < 256; ++v) {
      pokey_write(t.bulk, reg, static_cast<uint8_t>(v));
      pokey_write(t.single, reg, static_cast<uint8_t>(v));
      const uint64_t n = 40 + (v * 13) % 300;
      pokey_run(t.bulk, n);
      pokey_run_stepwise(t.single, n);
    }
    const int na = pokey_read_samples(t.bulk, a.data(), pokey_ring_size);
    const int nb = pokey_read_samples(t.single, b.data(), pokey_ring_size);
    ASSERT_EQ(na, nb) << "register " << reg;
    for (int i = 0; i < na; ++i) ASSERT_EQ(a[i], b[i]) << "register " << reg << " sample " << i;
    ASSERT_EQ(pokey_state_diff(t.bulk, t.single), "") << "register " << reg;
  }
}

// Counters stuck in their lock-up states (reachable only through odd mode switches) stay
// stuck the same way in a bulk advance.
TEST(PokeyBulk, LockedPolynomialsAdvanceLikeSingleCycles) {
  for (const uint8_t audctl : {uint8_t{0x00}, uint8_t{0x80}}) {
    twin t;
    init_twin(t);
    for (pokey_state* s : {&t.bulk, &t.single}) {
      pokey_write(*s, 15, 3);
      pokey_write(*s, 8, audctl);
      pokey_write(*s, 0, 200);
      pokey_write(*s, 1, 0xC8);
      pokey_run_stepwise(*s, 5);
      s->poly_a = 0xFF;
      s->poly_b = 0xFF;
      s->poly_c = 0;
      s->p4 = 7;
      s->p5 = 15;
    }
    pokey_run(t.bulk, 20000);
    pokey_run_stepwise(t.single, 20000);
    EXPECT_EQ(pokey_state_diff(t.bulk, t.single), "") << "audctl " << int(audctl);
    EXPECT_EQ(t.single.p4, 7);
    EXPECT_EQ(t.single.p5, 15);
  }
}

}  // namespace

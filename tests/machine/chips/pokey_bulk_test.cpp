// The bulk advance of pokey_run must give exactly what single cycles give: the same register
// writes are played into two chips, one run with pokey_run and one with pokey_run_stepwise,
// and every sample and every state field is compared after each stretch. The differential
// tests further down compare the model the same way with the frozen single-cycle copy in
// pokey_reference.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <vector>

#include "machine/chips/pokey/pokey.h"
#include "pokey_compare.h"
#include "pokey_reference.h"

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

// Differential tests: the model against the frozen single-cycle copy in pokey_reference.h.
// Both chips get the same writes; every sample and every state field must agree after each
// stretch, whichever way (pokey_run in pieces of any size, or pokey_run_stepwise) the model
// is driven.
namespace {

struct reg_write_pair {
  int reg;
  uint8_t value;
};

struct diff_pair {
  pokey_state model;
  pokey_state ref;
  uint64_t samples = 0;   // samples compared so far
  bool stepwise = false;  // drive the model with pokey_run_stepwise instead of pokey_run
};

void diff_init(diff_pair& d) {
  pokey_init(d.model, 1512000, 44100);
  pokey_set_output_filter(d.model, 20.0, 1.0);
  pokey_reference::init(d.ref, 1512000, 44100);
  pokey_reference::set_output_filter(d.ref, 20.0, 1.0);
}

void diff_write(diff_pair& d, int reg, uint8_t value) {
  pokey_write(d.model, reg, value);
  pokey_reference::write(d.ref, reg, value);
}

// Runs both chips `cycles` cycles, the model in pieces of at most `piece` cycles, draining and
// comparing the rings before they can overflow.
::testing::AssertionResult diff_run(diff_pair& d, uint64_t cycles, uint64_t piece = 1u << 30) {
  std::vector<int16_t> a(pokey_ring_size), b(pokey_ring_size);
  while (cycles > 0) {
    const uint64_t n = std::min<uint64_t>({cycles, piece, 60000});
    if (d.stepwise) pokey_run_stepwise(d.model, n);
    else pokey_run(d.model, n);
    pokey_reference::run(d.ref, n);
    cycles -= n;
    const int na = pokey_read_samples(d.model, a.data(), pokey_ring_size);
    const int nb = pokey_read_samples(d.ref, b.data(), pokey_ring_size);
    if (na != nb) return ::testing::AssertionFailure() << na << " samples != reference " << nb;
    for (int i = 0; i < na; ++i)
      if (a[i] != b[i])
        return ::testing::AssertionFailure()
               << "sample " << d.samples + i << " (cycle " << d.ref.cycle << "): " << a[i] << " != reference " << b[i];
    d.samples += static_cast<uint64_t>(na);
    const std::string diff = pokey_state_diff(d.model, d.ref);
    if (!diff.empty()) return ::testing::AssertionFailure() << "cycle " << d.ref.cycle << ":\n" << diff;
  }
  return ::testing::AssertionSuccess();
}

TEST(PokeyDifferential, InitialStatesAgree) {
  diff_pair d;
  diff_init(d);
  EXPECT_EQ(pokey_state_diff(d.model, d.ref), "");
}

// Random traffic with a bias toward what costs the most to get right: silent channels (volume
// 0) next to sounding ones, short periods, every distortion, mode switches while running.
uint8_t diff_value_for(std::mt19937& rng, int reg) {
  std::uniform_int_distribution<int> byte(0, 255);
  switch (reg) {
    case 0:
    case 2:
    case 4:
    case 6: return static_cast<uint8_t>(byte(rng) < 96 ? byte(rng) & 7 : byte(rng));
    case 1:
    case 3:
    case 5:
    case 7: {
      const uint8_t v = static_cast<uint8_t>(byte(rng));
      return byte(rng) < 128 ? static_cast<uint8_t>(v & 0xF0) : v;  // half of them silent
    }
    default: return random_value_for(rng, reg);
  }
}

::testing::AssertionResult diff_random(std::mt19937& rng, bool stepwise, int ops) {
  diff_pair d;
  diff_init(d);
  d.stepwise = stepwise;
  for (int op = 0; op < ops; ++op) {
    const int writes = std::uniform_int_distribution<int>(0, 4)(rng);
    for (int w = 0; w < writes; ++w) {
      const int reg = random_register(rng);
      diff_write(d, reg, diff_value_for(rng, reg));
    }
    const uint64_t piece = std::uniform_int_distribution<uint64_t>(1, 9)(rng) == 1
                               ? std::uniform_int_distribution<uint64_t>(1, 40)(rng)
                               : std::uniform_int_distribution<uint64_t>(100, 70000)(rng);
    if (auto r = diff_run(d, random_run(rng), piece); !r) return r << " (op " << op << ")";
  }
  return ::testing::AssertionSuccess();
}

TEST(PokeyDifferential, RandomWritesMatchTheReference) {
  const uint32_t seed = test_seed();
  std::cout << "seed " << seed << " (set CORVANE_SEED to repeat)\n";
  std::mt19937 rng(seed);
  for (int round = 0; round < 16; ++round)
    ASSERT_TRUE(diff_random(rng, round % 4 == 3, 300)) << "seed " << seed << ", round " << round;
}

// A music driver: four channels playing notes with decaying envelopes, one register write
// every few hundred cycles, in each clock and join mode; channels fall silent between notes.
struct music_case {
  const char* name;
  uint8_t audctl;
  uint8_t dist[4];  // distortion (and volume-only) bits per channel
};

::testing::AssertionResult play_music(diff_pair& d, const music_case& mc, std::mt19937& rng, int writes) {
  diff_write(d, 15, 0x03);
  diff_write(d, 8, mc.audctl);
  uint32_t note[4] = {0, 0, 0, 0};
  for (int w = 0; w < writes; ++w) {
    const int c = w & 3;
    if ((w & 63) < 4) note[c] = std::uniform_int_distribution<uint32_t>(0, 255)(rng);
    const uint32_t step = (w >> 2) & 15;
    diff_write(d, c * 2, static_cast<uint8_t>(note[c]));
    const uint8_t volume = static_cast<uint8_t>(step < 12 ? 15 - step : 0);  // rests are silent
    diff_write(d, c * 2 + 1, static_cast<uint8_t>(mc.dist[c] | volume));
    const uint64_t gap = std::uniform_int_distribution<uint64_t>(150, 900)(rng);
    if (auto r = diff_run(d, gap, std::uniform_int_distribution<uint64_t>(20, 2000)(rng)); !r)
      return r << " (" << mc.name << ", write " << w << ")";
  }
  return diff_run(d, 200000) << " (" << mc.name << ", tail)";
}

TEST(PokeyDifferential, MusicDriversInEveryModeMatchTheReference) {
  const music_case cases[] = {
      {"pure tones, 64 kHz", 0x00, {0xA0, 0xA0, 0xA0, 0xA0}},
      {"pure tones, 15 kHz", 0x01, {0xA0, 0xA0, 0xE0, 0xA0}},
      {"noise, 17-bit", 0x00, {0x00, 0x20, 0x40, 0x80}},
      {"noise, 9-bit", 0x80, {0x80, 0x00, 0x60, 0xC0}},
      {"joined pairs at the machine clock", 0x78, {0xA0, 0xA0, 0xA0, 0xA0}},
      {"joined 1+2 at 64 kHz, 3 fast", 0x30, {0xA0, 0x80, 0xA0, 0x20}},
      {"high-pass filters", 0x06, {0xA0, 0xA0, 0xA0, 0xA0}},
      {"high-pass, fast 1 and 3, noise", 0x66, {0x00, 0xC0, 0xA0, 0x80}},
      {"volume only", 0x00, {0x10, 0xB0, 0x00, 0xA0}},
      {"everything", 0xFF, {0x40, 0x00, 0x80, 0xE0}},
  };
  std::mt19937 rng(7);
  for (const music_case& mc : cases) {
    for (const bool stepwise : {false, true}) {
      diff_pair d;
      diff_init(d);
      d.stepwise = stepwise;
      ASSERT_TRUE(play_music(d, mc, rng, stepwise ? 200 : 1200));
    }
  }
}

// Mode changes in the middle of sounding and silent channels: init mode on and off, STIMER,
// AUDCTL flips between the nine- and seventeen-bit polynomial and between clocks.
TEST(PokeyDifferential, ModeChangesWhileChannelsRunMatchTheReference) {
  const uint8_t audctls[] = {0x00, 0x80, 0x01, 0x81, 0x40, 0x50, 0x28, 0x06, 0x86, 0x7F};
  std::mt19937 rng(11);
  diff_pair d;
  diff_init(d);
  diff_write(d, 15, 0x03);
  for (int c = 0; c < 4; ++c) {
    diff_write(d, c * 2, static_cast<uint8_t>(c * 3));
    diff_write(d, c * 2 + 1, static_cast<uint8_t>(c == 0 ? 0x00 : c == 1 ? 0x28 : c == 2 ? 0xA0 : 0x40));
  }
  for (int i = 0; i < 400; ++i) {
    switch (i % 5) {
      case 0: diff_write(d, 8, audctls[(i / 5) % 10]); break;
      case 1: diff_write(d, 15, (i / 5) % 3 == 0 ? 0x00 : 0x03); break;
      case 2: diff_write(d, 9, 0); break;
      case 3: diff_write(d, 1 + 2 * ((i / 5) % 4), static_cast<uint8_t>(rng() & 0xF0)); break;
      default: diff_write(d, 2 * ((i / 5) % 4), static_cast<uint8_t>(rng() & 0x0F)); break;
    }
    ASSERT_TRUE(diff_run(d, std::uniform_int_distribution<uint64_t>(1, 5000)(rng),
                         std::uniform_int_distribution<uint64_t>(1, 3000)(rng)))
        << "step " << i;
  }
}

// Long stretches with nothing written: silent and sounding channels over many seconds, where
// the model covers the most ground at once.
TEST(PokeyDifferential, LongQuietStretchesMatchTheReference) {
  struct quiet_case {
    const char* name;
    std::initializer_list<reg_write_pair> writes;
  };
  const quiet_case cases[] = {
      {"silent noise channel 1, AUDF 0", {{15, 3}, {0, 0}, {1, 0x00}}},
      {"silent channels on every clock", {{15, 3}, {8, 0x61}, {0, 1}, {1, 0x00}, {2, 3}, {3, 0x40}, {4, 2}, {5, 0x80}}},
      {"silent 9-bit noise with a tone", {{15, 3}, {8, 0x80}, {0, 0}, {1, 0x00}, {4, 60}, {5, 0xA6}}},
      {"silent fast channels, high-pass on",
       {{15, 3}, {8, 0x66}, {0, 5}, {1, 0x20}, {4, 7}, {5, 0x00}, {2, 9}, {3, 0xA7}}},
      {"init mode with a fast silent channel", {{8, 0x40}, {0, 4}, {1, 0x00}, {4, 0}, {5, 0xA5}}},
      {"tone at the machine clock, 9-bit noise silent", {{15, 3}, {8, 0xA0}, {4, 1}, {5, 0xA8}, {0, 2}, {1, 0x00}}},
      {"noise in every distortion, sounding",
       {{15, 3}, {0, 3}, {1, 0x08}, {2, 5}, {3, 0x28}, {4, 7}, {5, 0x48}, {6, 2}, {7, 0x88}}},
      {"9-bit noise at the machine clock, sounding",
       {{15, 3}, {8, 0xE0}, {0, 9}, {1, 0x68}, {4, 20}, {5, 0xC8}, {2, 1}, {3, 0x0F}, {6, 13}, {7, 0xE4}}},
      // Periods that are multiples of 31 meet the 5-bit counter in the same place every time.
      {"silent 5-bit clocked channels with periods of 31k cycles",
       {{15, 3}, {8, 0x60}, {0, 27}, {1, 0x20}, {2, 30}, {3, 0x60}, {4, 58}, {5, 0x00}, {6, 61}, {7, 0x40}}},
      {"the same at 15 kHz", {{15, 3}, {8, 0x01}, {0, 30}, {1, 0x20}, {2, 61}, {3, 0x00}, {4, 92}, {5, 0x60}}},
  };
  for (const quiet_case& qc : cases) {
    diff_pair d;
    diff_init(d);
    for (const reg_write_pair& w : qc.writes) diff_write(d, w.reg, w.value);
    ASSERT_TRUE(diff_run(d, 1512000, 25000)) << qc.name;
    ASSERT_TRUE(diff_run(d, 1512000)) << qc.name;
  }
}

// Counters forced into their lock-up states (only odd mode switches reach them) stay locked
// the same way, in both polynomial modes, under sounding and silent channels.
TEST(PokeyDifferential, LockedPolynomialsMatchTheReference) {
  for (const uint8_t audctl : {uint8_t{0x00}, uint8_t{0x80}}) {
    for (const uint8_t audc : {uint8_t{0x08}, uint8_t{0x00}, uint8_t{0xC0}}) {
      diff_pair d;
      diff_init(d);
      diff_write(d, 15, 3);
      diff_write(d, 8, audctl);
      diff_write(d, 0, 3);
      diff_write(d, 1, audc);
      ASSERT_TRUE(diff_run(d, 5));
      for (pokey_state* s : {&d.model, &d.ref}) {
        s->poly_a = 0xFF;
        s->poly_b = 0xFF;
        s->poly_c = 0;
        s->p4 = 7;
        s->p5 = 15;
      }
      ASSERT_TRUE(diff_run(d, 400000, 30000)) << "audctl " << int(audctl) << " audc " << int(audc);
    }
  }
}

// A consumer that reads late and little: the ring overflows during long silent and sounding
// stretches, and the dropped samples, the kept ones and the ring's positions must agree.
TEST(PokeyDifferential, LateConsumerRingsMatchTheReference) {
  diff_pair d;
  diff_init(d);
  std::mt19937 rng(5);
  std::vector<int16_t> a(pokey_ring_size), b(pokey_ring_size);
  diff_write(d, 15, 3);
  for (int i = 0; i < 60; ++i) {
    if (i % 3 == 0) diff_write(d, 1, static_cast<uint8_t>(i % 6 == 0 ? 0xA8 : 0x00));  // tone or silence
    diff_write(d, 0, static_cast<uint8_t>(rng()));
    const uint64_t n = std::uniform_int_distribution<uint64_t>(1, 400000)(rng);
    pokey_run(d.model, n);
    pokey_reference::run(d.ref, n);
    const int want = std::uniform_int_distribution<int>(0, 300)(rng);
    const int na = pokey_read_samples(d.model, a.data(), want);
    const int nb = pokey_read_samples(d.ref, b.data(), want);
    ASSERT_EQ(na, nb) << "piece " << i;
    for (int j = 0; j < na; ++j) ASSERT_EQ(a[j], b[j]) << "piece " << i << " sample " << j;
    ASSERT_EQ(pokey_state_diff(d.model, d.ref), "") << "piece " << i;
  }
  EXPECT_GT(d.ref.ring_overruns, 0u);
}

// Mode switches that change the polynomial counters' rule (leaving init mode, entering and
// leaving nine-bit mode) at every phase of short machine-clocked noise timers, sounding and
// silent: the first underflows after a switch read histories the switch has just touched.
TEST(PokeyDifferential, PolynomialModeSwitchesAtEveryPhaseMatchTheReference) {
  struct mode_switch {
    const char* name;
    uint8_t skctl_before, audctl_before;
    int reg;
    uint8_t value;
  };
  const mode_switch switches[] = {
      {"leaving init mode", 0x00, 0x60, 15, 0x03},
      {"into nine-bit mode", 0x03, 0x60, 8, 0xE0},
      {"out of nine-bit mode", 0x03, 0xE0, 8, 0x60},
  };
  for (const mode_switch& sw : switches) {
    for (const uint8_t volume : {uint8_t{0}, uint8_t{9}}) {
      for (uint64_t phase = 0; phase < 24; ++phase) {
        diff_pair d;
        diff_init(d);
        diff_write(d, 15, sw.skctl_before);
        diff_write(d, 8, sw.audctl_before);
        diff_write(d, 0, 5);  // channel 1: 9 cycles, 17-bit (9-bit) samples clocked by the 5-bit counter
        diff_write(d, 1, volume);
        diff_write(d, 4, 3);  // channel 3: 7 cycles, 4-bit samples clocked by the 5-bit counter
        diff_write(d, 5, static_cast<uint8_t>(0x40 | volume));
        ASSERT_TRUE(diff_run(d, 1000 + phase));
        diff_write(d, sw.reg, sw.value);
        ASSERT_TRUE(diff_run(d, 3000, 700)) << sw.name << ", volume " << int(volume) << ", phase " << phase;
      }
    }
  }
}

}  // namespace

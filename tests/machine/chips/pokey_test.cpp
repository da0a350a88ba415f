// POKEY behaviour: tone frequencies measured in the output, timer periods and delays counted
// in cycles, noise sequences, init mode, STIMER, the level tables and the sample ring.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "machine/chips/pokey/pokey.h"
#include "machine/chips/pokey/pokey_internal.h"

namespace {

constexpr uint32_t clock_hz = 1512000;
constexpr uint32_t rate_hz = 44100;

struct reg_write {
  int reg;
  uint8_t value;
};

// A chip in running mode (SKCTL 3) with the given writes applied in order.
pokey_state running_chip(std::initializer_list<reg_write> writes) {
  pokey_state s;
  pokey_init(s, clock_hz, rate_hz);
  pokey_set_output_filter(s, 20.0, 1.0);
  pokey_write(s, 15, 0x03);
  for (const reg_write& w : writes) pokey_write(s, w.reg, w.value);
  return s;
}

std::vector<int16_t> render(pokey_state& s, int samples) {
  std::vector<int16_t> out;
  std::vector<int16_t> buf(pokey_ring_size);
  while (static_cast<int>(out.size()) < samples) {
    pokey_run(s, 20000);
    const int n = pokey_read_samples(s, buf.data(), pokey_ring_size);
    out.insert(out.end(), buf.begin(), buf.begin() + n);
  }
  out.resize(samples);
  return out;
}

// Frequency from the rising zero crossings (linearly interpolated) after the DC filter settled.
double measured_frequency(const std::vector<int16_t>& x, int skip) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = skip + 1; i < x.size(); ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      const double t = (i - 1) + double(-x[i - 1]) / double(x[i] - x[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * double(rate_hz) / (last - first);
}

struct tone_case {
  const char* name;
  std::initializer_list<reg_write> writes;  // AUDCTL written last: exercises its conversion
  uint32_t period_cycles;                   // cycles between output toggles
};

TEST(PokeyTone, OutputFrequencyFollowsAudfAndAudctl) {
  const tone_case cases[] = {
      {"64 kHz clock, channel 3", {{4, 64}, {5, 0xA8}, {8, 0x00}}, 65 * 28},
      {"15 kHz clock, channel 3", {{4, 9}, {5, 0xA8}, {8, 0x01}}, 10 * 114},
      {"64 kHz clock, channel 2", {{2, 30}, {3, 0xA6}, {8, 0x00}}, 31 * 28},
      {"machine clock, channel 1", {{0, 200}, {1, 0xA8}, {8, 0x40}}, 204},
      {"machine clock, channel 3", {{4, 100}, {5, 0xA8}, {8, 0x20}}, 104},
      {"joined 1+2, machine clock", {{0, 0x34}, {2, 0x12}, {1, 0xA0}, {3, 0xA8}, {8, 0x50}}, 0x1234 + 7},
      {"joined 3+4, 64 kHz clock", {{4, 0x10}, {6, 0x01}, {5, 0xA0}, {7, 0xA8}, {8, 0x08}}, (0x110 + 1) * 28},
      {"joined 3+4, 15 kHz clock", {{4, 0x20}, {6, 0x00}, {5, 0xA0}, {7, 0xA8}, {8, 0x09}}, 0x21 * 114},
      {"joined 3+4, machine clock", {{4, 0x00}, {6, 0x08}, {5, 0xA0}, {7, 0xA8}, {8, 0x28}}, 0x800 + 7},
  };
  for (const tone_case& tc : cases) {
    pokey_state s = running_chip(tc.writes);
    const std::vector<int16_t> x = render(s, rate_hz + rate_hz / 2);
    const double expected = double(clock_hz) / (2.0 * tc.period_cycles);
    const double got = measured_frequency(x, rate_hz / 4);
    EXPECT_NEAR(got, expected, expected * 0.002) << tc.name;
  }
}

// Cycle of every change of one channel's output, run one cycle at a time.
std::vector<uint64_t> toggle_cycles(pokey_state& s, int channel, uint64_t cycles) {
  std::vector<uint64_t> at;
  uint8_t last = s.out[channel];
  for (uint64_t i = 0; i < cycles; ++i) {
    pokey_run_stepwise(s, 1);
    if (s.out[channel] != last) at.push_back(s.cycle);
    last = s.out[channel];
  }
  return at;
}

struct period_case {
  const char* name;
  std::initializer_list<reg_write> writes;
  int channel;  // 0..3
  uint32_t period;
};

TEST(PokeyTone, TimerPeriodsInCycles) {
  const period_case cases[] = {
      {"fast channel 1, AUDF1 0", {{8, 0x40}, {1, 0xA0}}, 0, 4},
      {"fast joined 1+2, AUDF 0 and 0", {{8, 0x50}, {3, 0xA0}}, 1, 7},
      {"64 kHz channel 1, AUDF1 0", {{1, 0xA0}}, 0, 28},
      {"15 kHz channel 1, AUDF1 0", {{8, 0x01}, {1, 0xA0}}, 0, 114},
      {"64 kHz channel 2, AUDF2 3", {{2, 3}, {3, 0xA0}}, 1, 112},
      {"fast channel 3, AUDF3 5", {{8, 0x20}, {4, 5}, {5, 0xA0}}, 2, 9},
      {"fast joined 3+4, AUDF 1 and 1", {{8, 0x28}, {4, 1}, {6, 1}, {7, 0xA0}}, 3, 264},
      {"64 kHz joined 1+2, AUDF 2 and 1", {{8, 0x10}, {0, 2}, {2, 1}, {3, 0xA0}}, 1, 259 * 28},
      {"15 kHz joined 3+4, AUDF 0 and 0", {{8, 0x09}, {7, 0xA0}}, 3, 114},
  };
  for (const period_case& pc : cases) {
    pokey_state s = running_chip(pc.writes);
    pokey_run(s, 40000);  // past any start-up transient
    const std::vector<uint64_t> at = toggle_cycles(s, pc.channel, pc.period * 6 + 10);
    ASSERT_GE(at.size(), 5u) << pc.name;
    for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], pc.period) << pc.name << " toggle " << i;
  }
}

TEST(PokeyTone, OutputChangesFourCyclesAfterTheTimerEvent) {
  pokey_state s = running_chip({{8, 0x40}, {0, 50}, {1, 0xA0}});
  pokey_run(s, 1000);
  uint64_t event_cycle = 0;
  for (int i = 0; i < 200 && event_cycle == 0; ++i) {
    pokey_run_stepwise(s, 1);
    if (s.reload_delay[0] == 3) event_cycle = s.cycle;  // the cycle of the underflow
  }
  ASSERT_NE(event_cycle, 0u);
  const uint8_t before = s.out[0];
  pokey_run_stepwise(s, 3);
  EXPECT_EQ(s.out[0], before) << "changed early";
  pokey_run_stepwise(s, 1);
  EXPECT_EQ(s.cycle, event_cycle + 4);
  EXPECT_NE(s.out[0], before) << "no change 4 cycles after the event";
}

TEST(PokeyInitMode, OnlyMachineClockedChannelsCount) {
  pokey_state s;
  pokey_init(s, clock_hz, rate_hz);
  pokey_write(s, 4, 0);
  pokey_write(s, 5, 0xA8);  // channel 3 at 64 kHz: must stay still
  pokey_write(s, 8, 0x40);
  pokey_write(s, 1, 0xA8);  // channel 1 at the machine clock: counts
  EXPECT_TRUE(toggle_cycles(s, 2, 5000).empty());
  pokey_state t = s;
  EXPECT_GT(toggle_cycles(t, 0, 1000).size(), 100u);
}

TEST(PokeyInitMode, LeavingInitPutsTheFirstBaseTicks21And80CyclesLater) {
  for (const bool slow : {false, true}) {
    pokey_state s;
    pokey_init(s, clock_hz, rate_hz);
    pokey_write(s, 8, slow ? 0x01 : 0x00);
    pokey_write(s, 5, 0xA0);  // channel 3, AUDF3 0: one base tick per period
    pokey_run(s, 777);
    const uint64_t c = s.cycle;
    pokey_write(s, 15, 0x03);
    EXPECT_EQ(s.tick64_time, c + 21);
    EXPECT_EQ(s.tick15_time, c + 80);
    const std::vector<uint64_t> at = toggle_cycles(s, 2, 400);
    ASSERT_GE(at.size(), 2u);
    // The first underflow comes at the first tick; the output follows 4 cycles later.
    EXPECT_EQ(at[0], c + (slow ? 80 : 21) + 4) << (slow ? "15 kHz" : "64 kHz");
    EXPECT_EQ(at[1] - at[0], slow ? 114u : 28u);
  }
}

TEST(PokeyStimer, AllOutputsGoToOneTwoCyclesLater) {
  pokey_state s = running_chip({{1, 0xA0}, {3, 0xA0}, {5, 0xA0}, {7, 0xA0}});
  for (int c = 0; c < 4; ++c) s.out[c] = 0;
  pokey_write(s, 9, 0);
  pokey_run_stepwise(s, 1);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(s.out[c], 0) << "channel " << c + 1 << " after 1 cycle";
  pokey_run_stepwise(s, 1);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(s.out[c], 1) << "channel " << c + 1 << " after 2 cycles";
}

TEST(PokeyLevel, TablesAndResetState) {
  EXPECT_EQ(pokey_mix_level(0), 0);
  EXPECT_EQ(pokey_mix_level(103), -16676);
  EXPECT_EQ(pokey_mix_level(206), -25973);
  EXPECT_EQ(pokey_mix_level(412), -32767);
  pokey_state s;
  pokey_init(s, clock_hz, rate_hz);
  EXPECT_EQ(s.level, 0);
  EXPECT_EQ(s.dc_coef, 3055291u);
  EXPECT_EQ(s.gain, 65536u);
  EXPECT_EQ(s.base, 28u);
  EXPECT_EQ(s.poly_b, 0xFF);
  EXPECT_EQ(s.hp[0], 1);
  EXPECT_EQ(s.hp[1], 1);
  EXPECT_TRUE(s.hold);
}

TEST(PokeyLevel, IdleChannelOneSoundsItsVolumeAsAConstantTheFilterRemoves) {
  pokey_state s;  // init mode: the 64 kHz timer of channel 1 stands still
  pokey_init(s, clock_hz, rate_hz);
  pokey_write(s, 1, 0xA9);  // volume 9, filter off
  EXPECT_EQ(s.out[0], 0);
  EXPECT_EQ(s.level, pokey_mix_level(62));
  const std::vector<int16_t> x = render(s, rate_hz / 2);
  EXPECT_LT(x[0], -1000);                                                      // the step shows at first...
  for (size_t i = x.size() - 100; i < x.size(); ++i) EXPECT_EQ(x[i], 0) << i;  // ...and dies away
}

TEST(PokeyLevel, VolumeOnlyChannelsIgnoreTheirTimers) {
  pokey_state s = running_chip({{8, 0x20}, {4, 2}, {5, 0x1F}});  // fast timer, volume only 15
  const int32_t level = s.level;
  EXPECT_EQ(level, pokey_mix_level(103));
  for (int i = 0; i < 500; ++i) {
    pokey_run_stepwise(s, 1);
    ASSERT_EQ(s.level, level) << "cycle " << s.cycle;
  }
}

struct noise_case {
  const char* name;
  uint8_t audctl;
  uint8_t audc1;
  uint32_t period;                         // events until the output sequence repeats
  std::initializer_list<uint32_t> primes;  // prime factors of the period
};

// Channel 1 at the machine clock with a period of 8 cycles (coprime with every polynomial
// length) samples the polynomial once per event; its outputs must repeat with exactly the
// polynomial's period.
TEST(PokeyNoise, OutputSequencesRepeatWithThePolynomialPeriods) {
  const noise_case cases[] = {
      {"4-bit polynomial", 0x40, 0xC8, 15, {3, 5}},
      {"5-bit clocking of the 4-bit polynomial", 0x40, 0x48, 465, {3, 5, 31}},
      {"9-bit polynomial", 0xC0, 0x88, 511, {7, 73}},
      {"5-bit clocking of the 9-bit polynomial", 0xC0, 0x08, 15841, {7, 31, 73}},
      {"17-bit polynomial", 0x40, 0x88, 131071, {131071}},
  };
  for (const noise_case& nc : cases) {
    pokey_state s = running_chip({{0, 4}, {1, nc.audc1}, {8, nc.audctl}});
    pokey_run(s, 1000);
    const size_t n = nc.period * 2 + 10;
    std::vector<uint8_t> bits(n);
    for (size_t i = 0; i < n; ++i) {
      pokey_run(s, 8);
      bits[i] = s.out[0];
      if ((i & 1023) == 0) pokey_read_samples(s, nullptr, 0), s.ring_count = 0;
    }
    auto repeats_with = [&](size_t p) {
      for (size_t i = 0; i + p < n; ++i)
        if (bits[i] != bits[i + p]) return false;
      return true;
    };
    EXPECT_TRUE(repeats_with(nc.period)) << nc.name;
    EXPECT_FALSE(repeats_with(1)) << nc.name;
    for (uint32_t p : nc.primes) EXPECT_FALSE(repeats_with(nc.period / p)) << nc.name << " / " << p;
  }
}

TEST(PokeyRing, KeepsTheNewest2048Samples) {
  pokey_state a = running_chip({{0, 10}, {1, 0xAF}, {4, 33}, {5, 0xC7}});
  pokey_state b = a;
  std::vector<int16_t> drained;
  std::vector<int16_t> buf(pokey_ring_size);
  for (int i = 0; i < 40; ++i) {
    pokey_run(a, 10000);
    pokey_run(b, 10000);
    const int n = pokey_read_samples(b, buf.data(), pokey_ring_size);
    drained.insert(drained.end(), buf.begin(), buf.begin() + n);
    EXPECT_LE(pokey_samples_available(a), pokey_ring_size);
  }
  EXPECT_EQ(pokey_samples_available(a), pokey_ring_size);
  EXPECT_EQ(pokey_read_samples(a, nullptr, 10), 0);
  EXPECT_EQ(pokey_read_samples(a, buf.data(), 0), 0);
  EXPECT_EQ(pokey_read_samples(a, buf.data(), -5), 0);
  std::vector<int16_t> kept(5000);
  ASSERT_EQ(pokey_read_samples(a, kept.data(), 5000), pokey_ring_size);
  EXPECT_EQ(pokey_samples_available(a), 0);
  ASSERT_GE(drained.size(), size_t{pokey_ring_size});
  for (int i = 0; i < pokey_ring_size; ++i) ASSERT_EQ(kept[i], drained[drained.size() - pokey_ring_size + i]) << i;
}

// Every sample a late consumer loses is counted; a consumer that keeps up loses none.
TEST(PokeyRing, OverrunsCountTheDroppedSamples) {
  pokey_state late = running_chip({{0, 10}, {1, 0xAF}});
  pokey_state prompt = late;
  std::vector<int16_t> buf(pokey_ring_size);
  for (int i = 0; i < 40; ++i) {  // 400000 cycles: 11666 samples
    pokey_run(late, 10000);
    pokey_run(prompt, 10000);
    pokey_read_samples(prompt, buf.data(), pokey_ring_size);
  }
  EXPECT_EQ(late.ring_overruns, 11666u - pokey_ring_size);
  EXPECT_EQ(prompt.ring_overruns, 0u);
  // Room for 1000 more: the next 1000 samples cost nothing, the one after that drops one.
  ASSERT_EQ(pokey_read_samples(late, buf.data(), 1000), 1000);
  const uint64_t before = late.ring_overruns;
  while (pokey_samples_available(late) < pokey_ring_size) pokey_run(late, 1);
  EXPECT_EQ(late.ring_overruns, before);
  while (late.ring_overruns == before) pokey_run(late, 1);
  EXPECT_EQ(late.ring_overruns, before + 1);
  // A reset of the chip keeps the count.
  pokey_reset(late);
  EXPECT_EQ(late.ring_overruns, before + 1);
}

TEST(PokeyRing, OneSampleEvery34Point29Cycles) {
  pokey_state s = running_chip({});
  std::vector<int16_t> buf(pokey_ring_size);
  int total = 0;
  for (int i = 0; i < 50; ++i) {  // one second in steps of 30240 cycles
    pokey_run(s, clock_hz / 50);
    total += pokey_read_samples(s, buf.data(), pokey_ring_size);
  }
  EXPECT_EQ(total, int(rate_hz));
  EXPECT_EQ(s.res_pos, 0u);  // a whole number of samples per second: nothing left over
}

TEST(PokeyCatchUp, RunsAllChipsToTheTargetAndCutsLongGaps) {
  pokey_state chips[4];
  for (pokey_state& c : chips) pokey_init(c, clock_hz, rate_hz);
  uint64_t t = 0;
  pokey_catch_up(chips, 4, t, 1000);
  EXPECT_EQ(t, 1000u);
  for (const pokey_state& c : chips) EXPECT_EQ(c.cycle, 1000u);
  pokey_catch_up(chips, 4, t, 500);  // the past: nothing
  EXPECT_EQ(t, 1000u);
  pokey_catch_up(chips, 4, t, 1000 + 5 * 1512000ull);
  EXPECT_EQ(t, 1000 + 5 * 1512000ull);
  for (const pokey_state& c : chips) EXPECT_EQ(c.cycle, 1000u + 1512000u);
}

TEST(PokeyFilter, BadSettingsFallBackSafely) {
  pokey_state s;
  pokey_init(s, 0, 0);  // zero clock and rate become 1
  EXPECT_EQ(s.clock, 1u);
  EXPECT_EQ(s.rate, 1u);
  pokey_init(s, clock_hz, rate_hz);
  pokey_set_output_filter(s, NAN, -3.0);
  EXPECT_EQ(s.dc_coef, 0u);
  EXPECT_EQ(s.gain, 65536u);
  pokey_set_output_filter(s, 20.0, 1e9);
  EXPECT_EQ(s.gain, 4096u * 65536u);
  pokey_write(s, 15, 3);
  pokey_write(s, 1, 0x1F);
  pokey_write(s, 3, 0x1F);
  pokey_write(s, 5, 0x1F);
  pokey_write(s, 7, 0x1F);
  pokey_run(s, 5000);  // huge gain: clamped samples, no overflow
  std::vector<int16_t> buf(pokey_ring_size);
  const int n = pokey_read_samples(s, buf.data(), pokey_ring_size);
  ASSERT_GT(n, 10);
  EXPECT_EQ(buf[5], -32768);
}

}  // namespace

namespace {

// The resampler's rounding division against plain 128-bit arithmetic.
TEST(PokeyResampler, ScaledAverageRoundsHalvesAwayFromZero) {
  __extension__ typedef __int128 wide;
  auto reference = [](int64_t acc, uint64_t den) {
    const wide num = wide{acc < 0 ? -acc : acc} * 65536;
    const wide q = (2 * num + den) / (2 * wide(den));
    return acc < 0 ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
  };
  const uint64_t den = 2 * 1512000;
  const int64_t full = 32767LL * den;
  std::mt19937_64 rng(12345);
  std::vector<int64_t> accs = {0, 1, -1, full, -full, int64_t(den) / 131072, full - 1};
  for (int64_t k = -5; k <= 5; ++k) accs.push_back(int64_t(den) * k / 2 + (k & 1));  // halves
  for (int i = 0; i < 200000; ++i) accs.push_back(static_cast<int64_t>(rng() % (2 * uint64_t(full) + 1)) - full);
  for (int64_t acc : accs) ASSERT_EQ(pokey_detail::scaled_average(acc, den), reference(acc, den)) << acc;
  for (uint64_t d : {1ull, 2ull, 3ull, 88200ull, 2ull << 32})
    for (int64_t acc : {int64_t{7}, int64_t{-12345678}, int64_t{1} << 40})
      ASSERT_EQ(pokey_detail::scaled_average(acc, d), reference(acc, d)) << acc << " / " << d;
}

}  // namespace

namespace {

// Init mode freezes a slow timer where it stands: entering keeps the ticks left, leaving
// restarts with them (28n - 7 cycles at the 64 kHz clock), then the normal period follows.
TEST(PokeyInitMode, PauseAndResumeKeepTheTicksLeft) {
  pokey_state s = running_chip({{4, 9}, {5, 0xA0}});  // channel 3: 10 ticks of 28 cycles
  pokey_run(s, 5000);
  // Stop where the timer has exactly 4 ticks to go.
  for (int i = 0; i < 400; ++i) {
    const uint64_t d = s.tick64_time - s.cycle;
    if (s.reload_delay[2] == 0 && s.counter[2] > d && (s.counter[2] - d + 27) / 28 + 1 == 4) break;
    pokey_run_stepwise(s, 1);
  }
  pokey_write(s, 15, 0x00);
  EXPECT_EQ(s.tick_count[2], 4u);
  EXPECT_EQ(s.tick64_time, 0u);
  EXPECT_TRUE(toggle_cycles(s, 2, 3000).empty());  // frozen
  const uint64_t c = s.cycle;
  pokey_write(s, 15, 0x03);
  EXPECT_EQ(s.counter[2], 28u * 4 - 7);
  const std::vector<uint64_t> at = toggle_cycles(s, 2, 1000);
  ASSERT_GE(at.size(), 3u);
  EXPECT_EQ(at[0], c + 105 + 4);
  EXPECT_EQ(at[1] - at[0], 280u);
  EXPECT_EQ(at[2] - at[1], 280u);
}

// With the filter on, a channel 3 event makes the high-pass flip-flop of channel 1 take
// channel 1's output two and a half cycles later (in the first half of the third cycle).
TEST(PokeyHighPass, ChannelThreeEventLatchesChannelOne) {
  pokey_state s = running_chip({{0, 0}, {1, 0xA8}, {4, 37}, {5, 0xA0}, {8, 0x24}});
  pokey_run(s, 3000);
  int seen = 0;
  for (int i = 0; i < 20000 && seen < 20; ++i) {
    pokey_run_stepwise(s, 1);
    if (s.reload_delay[2] != 3) continue;  // channel 3 underflowed this cycle
    ++seen;
    EXPECT_EQ(s.hp_delay[0], 5);
    const uint8_t hp_before = s.hp[0];
    pokey_run_stepwise(s, 2);
    EXPECT_EQ(s.hp[0], hp_before);
    const uint8_t out_then = s.out[0];
    pokey_run_stepwise(s, 1);
    EXPECT_EQ(s.hp[0], out_then);
    EXPECT_EQ(s.hp_delay[0], 0);
  }
  EXPECT_EQ(seen, 20);
  // Filter off: the flip-flop is held at 1.
  pokey_write(s, 8, 0x20);
  pokey_run_stepwise(s, 1);
  EXPECT_EQ(s.hp[0], 1);
  EXPECT_EQ(s.hp_delay[0], 0);
}

}  // namespace

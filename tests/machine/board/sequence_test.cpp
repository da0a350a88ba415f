// The 1983 board's sequencing, shared by the recompiled engine and the interpreted cores: the
// watchdog and the IRQ timer exactly at their limits and one cycle either side, the speech tick,
// and what each reset does and counts.
#include "machine/board/sequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Global because the hooks are lambdas without captures.
std::vector<std::string> g_calls;  // the engine hooks in the order the board called them

struct Sequence : ::testing::Test {
  std::unique_ptr<board_devices> dev = std::make_unique<board_devices>();
  board_sequence seq{};
  const board_engine engine{[] { g_calls.push_back("catch up"); }, [] { g_calls.push_back("board"); },
                            [](uint64_t t) { g_calls.push_back("sound at " + std::to_string(t)); },
                            [] { g_calls.push_back("main"); }};

  // The assignment wipes the whole device struct, so it has to come before the three calls that
  // set up parts of it.
  void SetUp() override {
    g_calls.clear();
    *dev = board_devices{};
    speech_reset(dev->speech);
    audio_machine_init(dev->audio, 100, 100);
    sound_ports_install(*dev);
  }
};

TEST_F(Sequence, WatchdogBitesOnlyPastItsLimit) {
  const struct {
    uint64_t since_kick;
    bool bites;
  } cases[] = {{watchdog_limit_cycles - 1, false}, {watchdog_limit_cycles, false}, {watchdog_limit_cycles + 1, true}};
  for (const auto& c : cases) {
    board_sequence s{};
    // With a last kick at 1000 instead of 0, the check must work on the time since the kick, not
    // on the absolute cycle.
    s.watchdog_last = 1000;
    EXPECT_EQ(watchdog_check(s, 1000 + c.since_kick), c.bites) << c.since_kick;
    EXPECT_EQ(s.watchdog_bites, c.bites ? 1u : 0u) << c.since_kick;
  }
}

TEST_F(Sequence, IrqTimerRaisesAtEachPeriodAndCountsLostOnes) {
  board_sequence s{};
  s.next_irq = irq_period;
  EXPECT_FALSE(irq_timer(s, irq_period - 1));
  EXPECT_EQ(s.irqs, 0u);
  EXPECT_TRUE(irq_timer(s, irq_period));
  EXPECT_EQ(s.irqs, 1u);
  EXPECT_EQ(s.next_irq, 2 * irq_period);
  EXPECT_TRUE(s.irq_pending);
  // The request from the first period is left pending on purpose, which sets up the lost one
  // below.
  EXPECT_FALSE(irq_timer(s, 2 * irq_period - 1));
  // Still raised when the next period begins: that one is lost.
  EXPECT_TRUE(irq_timer(s, 2 * irq_period));
  EXPECT_EQ(s.irqs, 2u);
  EXPECT_EQ(s.irqs_lost, 1u);
  // A catch-up over two whole periods begins both; the second finds the first still raised.
  s.irq_pending = false;
  // next_irq stands at 3 periods here, so the periods at 3 and 4 both begin: irqs goes from 2 to 4
  // and irqs_lost from 1 to 2.
  EXPECT_TRUE(irq_timer(s, 4 * irq_period + 1));
  EXPECT_EQ(s.irqs, 4u);
  EXPECT_EQ(s.irqs_lost, 2u);
  // The deadline moves by whole periods and not from the time of the call, so the one cycle of
  // lateness does not carry over.
  EXPECT_EQ(s.next_irq, 5 * irq_period);
}

TEST_F(Sequence, SpeechTickMakesOneSampleAtEachPeriod) {
  seq.next_speech = speech_period;
  speech_tick(*dev, seq, speech_period - 1);
  EXPECT_EQ(dev->audio.speech_count, 0u);
  speech_tick(*dev, seq, speech_period);
  EXPECT_EQ(dev->audio.speech_count, 1u);
  EXPECT_EQ(seq.next_speech, 2 * speech_period);
  // The ticks at 2 and 3 periods are both due in this one call, taking the count from 1 to 3; the
  // tick at 4 periods is still one cycle away.
  speech_tick(*dev, seq, 4 * speech_period - 1);
  EXPECT_EQ(dev->audio.speech_count, 3u);
  speech_tick(*dev, seq, 4 * speech_period);
  EXPECT_EQ(dev->audio.speech_count, 4u);
}

TEST_F(Sequence, ResetClearsTheBoardRestartsBothCpusAndCounts) {
  // Latches and the pending IRQ start dirty, so the zeros checked after the reset must come from
  // the reset itself.
  dev->output_latch[4] = 0x80;
  dev->bank_latch = 1;
  seq.irq_pending = true;
  board_reset(*dev, seq, engine, reset_watchdog, 5000);
  // The order matters: the engine catches up before the board is cleared, and the sound CPU
  // restarts last with the reset's own time.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"catch up", "board", "main", "sound at 5000"}));
  EXPECT_EQ(dev->output_latch[4], 0);
  EXPECT_EQ(dev->bank_latch, 0);
  EXPECT_FALSE(seq.irq_pending);
  EXPECT_EQ(seq.watchdog_last, 5000u);
  EXPECT_EQ(seq.next_speech, 5000u + speech_period);
  EXPECT_EQ(dev->sound_time, 5000u);
  // A second reset with another cause must leave the first cause's counter alone, since counts are
  // kept per cause.
  board_reset(*dev, seq, engine, reset_requested, 6000);
  EXPECT_EQ(seq.reset_count[reset_watchdog], 1u);
  EXPECT_EQ(seq.reset_count[reset_requested], 1u);
  EXPECT_EQ(seq.reset_count[reset_power_on], 0u);

  machine_stats live{}, out{};
  seq.watchdog_bites = 1;
  board_stats(seq, 7000, 0x42, live, out);
  // One watchdog reset plus one requested reset.
  EXPECT_EQ(out.resets, 2u);  // power-on is not a reset of the run
  EXPECT_EQ(out.cycles, 7000u);
  EXPECT_EQ(out.phase, 0x42u);
  EXPECT_EQ(out.watchdog_bites, 1u);
}

TEST_F(Sequence, PowerOnStartsTheTimersAndCountsOnce) {
  uint8_t prom[256] = {};
  uint8_t vector_ram[0x4000] = {};
  // Set before power-on so that the adc check below can tell a value taken from pitch from a
  // cleared one.
  dev->pitch = 0x33;
  board_power_on(*dev, seq, engine, prom, vector_ram);
  EXPECT_EQ(seq.reset_count[reset_power_on], 1u);
  EXPECT_EQ(seq.next_irq, irq_period);
  EXPECT_EQ(seq.next_speech, speech_period);
  // The watchdog and both timers count from cycle 0, so the first IRQ and the first speech sample
  // fall one full period in.
  EXPECT_EQ(seq.watchdog_last, 0u);
  EXPECT_EQ(dev->adc, 0x33);
  EXPECT_EQ(g_calls.back(), "sound at 0");
}

TEST_F(Sequence, SoundResetClearsBothLatchFlagsAndRestartsTheSoundCpuAtNow) {
  // The write raises bit 7 of the status, so the reset has a flag to clear; mask 0xC0 below covers
  // bits 7 and 6 together.
  main_write_sound_latch(*dev, 0x12);
  EXPECT_EQ(main_read_latch_status(*dev) & 0x80, 0x80);
  board_sound_reset(*dev, seq, engine, 9000);
  EXPECT_EQ(main_read_latch_status(*dev) & 0xC0, 0);
  EXPECT_EQ(seq.sound_resets, 1u);
  EXPECT_EQ(seq.next_speech, 9000u + speech_period);
  // Neither "board" nor "main" may appear: a sound reset leaves the main CPU running.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"catch up", "sound at 9000"}));
}

}  // namespace

// Machine audio assembly: speech ring, sample-and-hold in emulated time, volumes, clamping, blocks,
// the report of samples the POKEYs dropped, and output that does not depend on where run slices
// end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/board/machine_audio.h"
#include "machine/chips/pokey/pokey.h"
#include "machine/chips/speech/speech.h"

namespace {

constexpr uint64_t speech_cycles = 189;  // sound cycles per 8 kHz speech sample

// Pushes n speech samples of the given values from sample index `first` on, on a speech clock that
// began at cycle 0, and marks the speech known up to the end of the last one.
void push_speech_from(machine_audio& m, uint64_t first, uint64_t n, int16_t (*value)(uint64_t)) {
  for (uint64_t i = first; i < first + n; ++i) audio_push_speech(m, value(i), i * speech_cycles);
  audio_speech_known(m, (first + n) * speech_cycles);
}

struct recorder {
  std::vector<int16_t> samples;
  std::vector<int> blocks;
  static void push(void* ctx, const int16_t* s, int n) {
    auto* r = static_cast<recorder*>(ctx);
    r->samples.insert(r->samples.end(), s, s + n);
    r->blocks.push_back(n);
  }
  std::vector<std::vector<uint64_t>> overruns;  // every report
  static void note(void* ctx, const uint64_t* per_pokey, int n) {
    static_cast<recorder*>(ctx)->overruns.emplace_back(per_pokey, per_pokey + n);
  }
  audio_sink sink() { return {&recorder::push, &recorder::note, this}; }
};

// Four chips whose rings hold the given samples (nothing else of the chip matters here).
struct chips4 {
  pokey_state chip[4];
  chips4() {
    for (pokey_state& c : chip) pokey_init(c, 1512000, 44100);
  }
  void fill(int i, const std::vector<int16_t>& v) {
    pokey_state& c = chip[i];
    for (int16_t x : v) {
      c.ring[(c.ring_read + c.ring_count) % pokey_ring_size] = x;
      ++c.ring_count;
    }
  }
  // Channel 1 of every chip sounds at volume 8, so running the chips makes samples.
  void play_a_tone() {
    for (pokey_state& p : chip) {
      pokey_write(p, 15, 3);
      pokey_write(p, 1, 0xA8);
    }
  }
  void fill_all(int16_t a, int16_t b, int16_t c, int16_t d, int n) {
    fill(0, std::vector<int16_t>(n, a));
    fill(1, std::vector<int16_t>(n, b));
    fill(2, std::vector<int16_t>(n, c));
    fill(3, std::vector<int16_t>(n, d));
  }
};

struct mix_case {
  const char* name;
  int pokey_volume, speech_volume;
  int16_t p[4];
  int16_t speech;
  int16_t expected;
};

TEST(AudioMix, VolumesAndClamping) {
  const mix_case cases[] = {
      {"speech volume 0: POKEY sum x volume / 400",
       100,
       0,
       {1000, 2000, -500, 7},
       12345,
       (1000 + 2000 - 500 + 7) * 100 / 400},
      {"pokey volume 37", 37, 0, {-1001, 3, 5, 11}, 0, (-1001 + 3 + 5 + 11) * 37 / 400},
      {"truncation toward zero", 100, 0, {-3, 0, 0, 0}, 0, 0},
      {"four full-scale samples at 100", 100, 100, {-32767, -32767, -32767, -32767}, 0, -32767},
      {"four full-scale samples at 200 clamp", 200, 100, {-32767, -32767, -32767, -32767}, 0, -32768},
      {"positive clamp", 400, 200, {32767, 32767, 32767, 32767}, 32767, 32767},
      {"speech at half", 0, 100, {100, 100, 100, 100}, -20001, -10000},
      {"both", 100, 100, {4000, 4000, 4000, 4000}, 3000, 4000 + 1500},
      {"huge volumes do not overflow", 2000000000, 2000000000, {1, 0, 0, 0}, 1, 32767},
  };
  for (const mix_case& mc : cases) {
    static machine_audio m;
    audio_machine_init(m, mc.pokey_volume, mc.speech_volume);
    for (int i = 0; i < 100; ++i) audio_push_speech(m, mc.speech, static_cast<uint64_t>(i) * speech_cycles);
    audio_speech_known(m, 100 * speech_cycles);
    chips4 c;
    c.fill_all(mc.p[0], mc.p[1], mc.p[2], mc.p[3], 50);
    recorder r;
    EXPECT_EQ(audio_mix_blocks(m, c.chip, r.sink()), 50) << mc.name;
    ASSERT_EQ(r.samples.size(), 50u) << mc.name;
    for (int16_t v : r.samples) EXPECT_EQ(v, mc.expected) << mc.name;
  }
}

TEST(AudioMix, SpeechIsHeldSampleAndHoldAt8000Hz) {
  static machine_audio m;
  audio_machine_init(m, 100, 200);  // speech at full scale
  chips4 c;
  recorder r;
  // Before any speech exists the held value is 0: the speech clock is known to start at output
  // sample 10 (10 x 1512000 / 44100 cycles), none of its samples has come yet.
  audio_speech_known(m, 10 * 1512000 / 44100 + 1);
  c.fill_all(0, 0, 0, 0, 10);
  EXPECT_EQ(audio_mix_blocks(m, c.chip, r.sink()), 10);
  for (int16_t v : r.samples) EXPECT_EQ(v, 0);
  // Speech samples 1, 2, 3, ... on a clock begun at cycle 0: output sample k shows speech
  // floor(k * 8000 / 44100) + 1.
  push_speech_from(m, 0, 300, [](uint64_t i) { return static_cast<int16_t>(i + 1); });
  c.fill_all(0, 0, 0, 0, 2000);
  audio_mix_blocks(m, c.chip, r.sink());
  // Output samples beginning at or after the end of speech sample 299 wait for more speech.
  const uint64_t waiting_from = (300 * speech_cycles * 44100 + 1512000 - 1) / 1512000;
  ASSERT_EQ(r.samples.size(), waiting_from);
  for (uint64_t k = 0; k < r.samples.size(); ++k) {
    const int16_t expected = k < 10 ? 0 : static_cast<int16_t>(k * 8000 / 44100 + 1);
    ASSERT_EQ(r.samples[k], expected) << "output sample " << k;
  }
  EXPECT_EQ(m.mixed_count, waiting_from);
  EXPECT_EQ(waiting_from, 1654u);
  EXPECT_EQ(pokey_samples_available(c.chip[0]), static_cast<int>(2010 - waiting_from));
}

// An output sample is mixed only once the speech up to its beginning is complete, and it shows a
// speech sample that begins exactly where it begins: both limits at their value and one past.
TEST(AudioMix, OutputWaitsForItsSpeechAndHoldsFromItsBeginning) {
  // Output sample 7 begins at 7 x 1512000 / 44100 = 240 cycles exactly.
  const struct {
    uint64_t known;   // speech complete up to this cycle
    uint64_t begin;   // the one speech sample's beginning
    size_t mixed;     // output samples mixed
    int16_t sample7;  // what output sample 7 holds (when mixed)
  } cases[] = {
      {240, 100, 7, 0},    // sample 7 begins at the end of the known speech: waits
      {241, 100, 8, 500},  // known one cycle past its beginning: mixed, holding the speech
      {241, 240, 8, 500},  // speech beginning where sample 7 begins: held from sample 7 on
      {242, 241, 8, 0},    // one cycle later: not yet held at sample 7
  };
  for (const auto& tc : cases) {
    static machine_audio m;
    audio_machine_init(m, 0, 200);
    audio_push_speech(m, 500, tc.begin);
    audio_speech_known(m, tc.known);
    chips4 c;
    c.fill_all(0, 0, 0, 0, 20);
    recorder r;
    audio_mix_blocks(m, c.chip, r.sink());
    ASSERT_EQ(r.samples.size(), tc.mixed) << tc.known << " " << tc.begin;
    if (tc.mixed == 8) {
      EXPECT_EQ(r.samples[7], tc.sample7) << tc.known << " " << tc.begin;
    }
    EXPECT_EQ(r.samples[0], tc.begin == 0 ? 500 : 0);
  }
}

// A reset restarts the speech clock out of step with the old one: the held value follows the
// samples' times, not their count.
TEST(AudioMix, HeldSpeechFollowsTheSpeechClockAcrossARestart) {
  static machine_audio m;
  audio_machine_init(m, 0, 200);
  audio_push_speech(m, 1, 0);
  audio_push_speech(m, 2, 189);
  // A reset at cycle 300 (the sample due at 378 never comes); the new clock's first sample begins
  // at 300 and the next at 489.
  audio_speech_known(m, 300);
  audio_push_speech(m, 3, 300);
  audio_push_speech(m, 4, 489);
  audio_speech_known(m, 678);
  chips4 c;
  c.fill_all(0, 0, 0, 0, 30);
  recorder r;
  audio_mix_blocks(m, c.chip, r.sink());
  ASSERT_EQ(r.samples.size(), 20u);  // sample 19 begins at 651.4, sample 20 at 685.7
  for (size_t k = 0; k < r.samples.size(); ++k) {
    const double begins = static_cast<double>(k) * 1512000.0 / 44100.0;
    const int16_t expected = begins >= 489 ? 4 : begins >= 300 ? 3 : begins >= 189 ? 2 : 1;
    EXPECT_EQ(r.samples[k], expected) << k;
  }
}

TEST(AudioMix, SpeechOlderThanTheRingIsPassedOver) {
  static machine_audio m;
  audio_machine_init(m, 0, 200);
  push_speech_from(m, 0, 3, [](uint64_t) -> int16_t { return 777; });
  chips4 c;
  recorder r;
  c.fill_all(0, 0, 0, 0, 10);  // output samples 0..9 use speech 0 and 1: 777
  audio_mix_blocks(m, c.chip, r.sink());
  ASSERT_EQ(r.samples.size(), 10u);
  EXPECT_EQ(r.samples.back(), 777);
  // Far more speech than the ring holds arrives before the output reaches it: the samples the
  // ring lost are passed over, the output goes on from the oldest it still holds.
  push_speech_from(m, 3, speech_ring_size + 100, [](uint64_t i) { return static_cast<int16_t>(i % 1000); });
  // Output samples 10..609: the oldest speech the ring still holds is sample 103, beginning at
  // 103 x 189 cycles, in output sample 568; until then the held value stays.
  c.fill_all(0, 0, 0, 0, 600);
  r.samples.clear();
  audio_mix_blocks(m, c.chip, r.sink());
  ASSERT_EQ(r.samples.size(), 600u);
  const uint64_t first_held = (103 * speech_cycles * 44100 + 1512000 - 1) / 1512000;
  ASSERT_EQ(first_held, 568u);
  for (uint64_t k = 10; k < 610; ++k) {
    const int16_t expected = k < first_held ? 777 : static_cast<int16_t>((k * 8000 / 44100) % 1000);
    ASSERT_EQ(r.samples[k - 10], expected) << k;
  }
}

// A tone and speech made on one emulated timeline and mixed at the ends of run slices of several
// lengths (one IRQ period, a paced millisecond, odd sizes, single cycles now and then): the same
// samples every time. The speech is ticked the way the boards tick it, at the slice ends only.
TEST(AudioMix, OutputDoesNotDependOnWhereSlicesEnd) {
  const auto mix_with_slices = [](const std::vector<uint64_t>& slices) {
    static machine_audio m;
    audio_machine_init(m, 100, 100);
    chips4 c;
    c.play_a_tone();
    static speech_state speech;
    speech_reset(speech);
    speech_write(speech, 0x60);  // speak external, then a stream of frame bytes
    uint64_t pokey_time = 0, now = 0, next_speech = speech_cycles, byte = 0;
    recorder r;
    for (size_t i = 0; now < 400000; ++i) {
      now += slices[i % slices.size()];
      for (; next_speech <= now; next_speech += speech_cycles) {
        while (speech_ready(speech)) speech_write(speech, static_cast<uint8_t>(0x5A ^ (byte++ * 37)));
        int16_t v = 0;
        speech_generate(speech, &v, 1);
        audio_push_speech(m, v, next_speech - speech_cycles);
      }
      audio_speech_known(m, next_speech - speech_cycles);
      audio_mix_pending(m, c.chip, pokey_time, now, r.sink());
    }
    return r.samples;
  };
  const std::vector<int16_t> reference = mix_with_slices({6144});
  ASSERT_GT(reference.size(), 11000u);
  bool speech_heard = false;
  for (int16_t v : reference) speech_heard |= v != reference[0];
  EXPECT_TRUE(speech_heard);
  const std::vector<std::vector<uint64_t>> slicings = {{1512}, {777, 12345, 1, 1513}, {188, 190, 189}, {65536}};
  for (const auto& slices : slicings) {
    std::vector<int16_t> got = mix_with_slices(slices);
    const size_t n = std::min(got.size(), reference.size());
    EXPECT_GT(n, 11000u) << slices[0];  // 400000 cycles and more, less what waits for speech
    got.resize(n);
    EXPECT_EQ(got, std::vector<int16_t>(reference.begin(), reference.begin() + static_cast<long>(n))) << slices[0];
  }
}

TEST(AudioMix, BlocksFollowTheShortestRing) {
  static machine_audio m;
  audio_machine_init(m, 100, 100);
  chips4 c;
  c.fill(0, std::vector<int16_t>(2048, 1));
  c.fill(1, std::vector<int16_t>(2048, 1));
  c.fill(2, std::vector<int16_t>(700, 1));
  c.fill(3, std::vector<int16_t>(2048, 1));
  audio_speech_known(m, 1u << 30);  // no output waits for speech here
  recorder r;
  EXPECT_EQ(audio_mix_blocks(m, c.chip, r.sink()), 700);
  EXPECT_EQ(r.blocks, std::vector<int>{700});
  EXPECT_EQ(pokey_samples_available(c.chip[0]), 2048 - 700);
  EXPECT_EQ(audio_mix_blocks(m, c.chip, r.sink()), 0);
  EXPECT_EQ(audio_mix_blocks(m, c.chip, audio_sink{nullptr, nullptr, nullptr}), 0);
}

TEST(AudioMix, PendingCatchesThePokeysUpThenMixes) {
  static machine_audio m;
  audio_machine_init(m, 100, 100);
  chips4 c;
  c.play_a_tone();
  uint64_t pokey_time = 0;
  recorder r;
  // Three run slices of 1/60 s, the speech known to each slice's end: every sample of each slice
  // arrives, in blocks of <= 2048.
  for (int slice = 1; slice <= 3; ++slice) {
    audio_speech_known(m, slice * 25200ull);
    audio_mix_pending(m, c.chip, pokey_time, slice * 25200ull, r.sink());
  }
  EXPECT_EQ(pokey_time, 75600u);
  EXPECT_EQ(r.samples.size(), 2205u);  // 75600 cycles at 44100 / 1512000
  for (int n : r.blocks) EXPECT_LE(n, 2048);
  bool any = false;
  for (int16_t v : r.samples) any |= v != 0;
  EXPECT_TRUE(any);
}

// The POKEYs' overrun totals go to the sink after the first mix and whenever they change.
TEST(AudioMix, OverrunsAreReportedWhenTheyChange) {
  static machine_audio m;
  audio_machine_init(m, 100, 100);
  chips4 c;
  for (pokey_state& p : c.chip) pokey_write(p, 15, 3);
  uint64_t pokey_time = 0;
  recorder r;
  audio_speech_known(m, 1u << 30);                            // no output waits for speech here
  audio_mix_pending(m, c.chip, pokey_time, 25200, r.sink());  // 735 samples: no loss
  ASSERT_EQ(r.overruns.size(), 1u);
  EXPECT_EQ(r.overruns[0], (std::vector<uint64_t>{0, 0, 0, 0}));
  audio_mix_pending(m, c.chip, pokey_time, 50400, r.sink());
  EXPECT_EQ(r.overruns.size(), 1u);  // nothing changed: no report
  // One chip runs 0.1 s on its own (as a sound-CPU write catches it up): 4410 samples into a
  // ring of 2048 before the next mix.
  pokey_run(c.chip[2], 151200);
  audio_mix_blocks(m, c.chip, r.sink());
  ASSERT_EQ(r.overruns.size(), 2u);
  const uint64_t lost = 4410 - pokey_ring_size;
  EXPECT_EQ(r.overruns[1], (std::vector<uint64_t>{0, 0, lost, 0}));
  // All four run 0.1 s without a mix in between: each drops what does not fit.
  for (pokey_state& p : c.chip) pokey_run(p, 151200);
  audio_mix_blocks(m, c.chip, r.sink());
  ASSERT_EQ(r.overruns.size(), 3u);
  EXPECT_EQ(r.overruns[2], (std::vector<uint64_t>{lost, lost, lost + 4410, lost}));
}

// A long run slice (0.1 s after a stall) or a write after a long silence catches the POKEYs up
// in pieces that fit their rings: every sample arrives, none is dropped.
TEST(AudioMix, LongGapsArriveWhole) {
  static machine_audio m;
  audio_machine_init(m, 100, 100);
  chips4 c;
  c.play_a_tone();
  uint64_t pokey_time = 0;
  recorder r;
  audio_speech_known(m, 302400 + 3 * 1512000);  // the speech of the whole test is complete
  const int caught = audio_catch_up(m, c.chip, pokey_time, 151200, r.sink());  // a write 0.1 s later
  EXPECT_GT(caught, 0);
  EXPECT_EQ(pokey_time, 151200u);
  audio_mix_pending(m, c.chip, pokey_time, 151200 + 151200, r.sink());  // a slice of 0.1 s
  EXPECT_EQ(r.samples.size(), 8820u);                                   // 302400 cycles at 44100 / 1512000
  for (const pokey_state& p : c.chip) EXPECT_EQ(p.ring_overruns, 0u);
  // A gap beyond one second is still cut to one second of sound.
  audio_mix_pending(m, c.chip, pokey_time, 302400 + 3 * 1512000, r.sink());
  EXPECT_EQ(r.samples.size(), 8820u + 44100u);
  EXPECT_EQ(pokey_time, 302400u + 3 * 1512000);
  for (const pokey_state& p : c.chip) EXPECT_EQ(p.ring_overruns, 0u);
}

}  // namespace

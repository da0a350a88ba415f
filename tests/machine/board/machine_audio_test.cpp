// Machine audio assembly: speech ring, sample-and-hold, volumes, clamping, blocks, and the
// report of samples the POKEYs dropped.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/board/machine_audio.h"
#include "machine/chips/pokey/pokey.h"

namespace {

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
    for (int i = 0; i < 100; ++i) audio_push_speech(m, mc.speech);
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
  // Before any speech exists the held value is 0.
  c.fill_all(0, 0, 0, 0, 10);
  audio_mix_blocks(m, c.chip, r.sink());
  for (int16_t v : r.samples) EXPECT_EQ(v, 0);
  // Speech samples 1, 2, 3, ...: output sample k shows speech floor(k * 8000 / 44100) + 1.
  for (int i = 0; i < 400; ++i) audio_push_speech(m, static_cast<int16_t>(i + 1));
  c.fill_all(0, 0, 0, 0, 2000);
  audio_mix_blocks(m, c.chip, r.sink());
  ASSERT_EQ(r.samples.size(), 2010u);
  for (uint64_t k = 0; k < 2010; ++k) {
    const uint64_t s = k * 8000 / 44100;
    // The first ten were mixed before any speech existed.
    const int16_t expected = k < 10 ? 0 : s < 400 ? static_cast<int16_t>(s + 1) : 400;
    ASSERT_EQ(r.samples[k], expected) << "output sample " << k;
  }
  EXPECT_EQ(m.mixed_count, 2010u);
}

TEST(AudioMix, SpeechOlderThanTheRingIsReplacedByTheHeldValue) {
  static machine_audio m;
  audio_machine_init(m, 0, 200);
  for (int i = 0; i < 3; ++i) audio_push_speech(m, 777);
  chips4 c;
  recorder r;
  c.fill_all(0, 0, 0, 0, 10);  // output samples 0..9 use speech 0 and 1: 777
  audio_mix_blocks(m, c.chip, r.sink());
  EXPECT_EQ(r.samples.back(), 777);
  for (int i = 0; i < speech_ring_size + 100; ++i) audio_push_speech(m, static_cast<int16_t>(i % 1000));
  c.fill_all(0, 0, 0, 0, 5);  // speech 1 and 2: overwritten long ago
  r.samples.clear();
  audio_mix_blocks(m, c.chip, r.sink());
  for (int16_t v : r.samples) EXPECT_EQ(v, 777);
}

TEST(AudioMix, BlocksFollowTheShortestRing) {
  static machine_audio m;
  audio_machine_init(m, 100, 100);
  chips4 c;
  c.fill(0, std::vector<int16_t>(2048, 1));
  c.fill(1, std::vector<int16_t>(2048, 1));
  c.fill(2, std::vector<int16_t>(700, 1));
  c.fill(3, std::vector<int16_t>(2048, 1));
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
  // Three run slices of 1/60 s: every sample of each slice arrives, in blocks of <= 2048.
  for (int slice = 1; slice <= 3; ++slice) audio_mix_pending(m, c.chip, pokey_time, slice * 25200ull, r.sink());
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

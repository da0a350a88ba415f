// Speech synthesizer: the command byte, FIFO and flags, and a short phrase encoded by our own
// frame packer (lpc_encoder.h), checked for its frame timing, status flags and output.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "lpc_encoder.h"
#include "machine/chips/speech/speech.h"

namespace {

constexpr uint8_t ts = 0x80, bl = 0x40, be = 0x20;

speech_state fresh() {
  speech_state s;
  speech_reset(s);
  return s;
}

int16_t one_sample(speech_state& s) {
  int16_t v = 0x5555;
  speech_generate(s, &v, 1);
  return v;
}

TEST(SpeechFifo, ResetState) {
  speech_state s = fresh();
  EXPECT_EQ(speech_status(s), bl);
  EXPECT_TRUE(speech_ready(s));
  EXPECT_EQ(s.noise, 1u);
  EXPECT_EQ(one_sample(s), 0);
}

TEST(SpeechFifo, SixteenBytesFitTheSeventeenthIsLost) {
  speech_state s = fresh();
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(speech_ready(s), i < 15) << "before byte " << i + 1;
    speech_write(s, static_cast<uint8_t>(0x80 + i));
    EXPECT_EQ((speech_status(s) & bl) != 0, i + 1 < 8) << "after byte " << i + 1;
  }
  EXPECT_EQ(s.fifo_count, 16);
  EXPECT_FALSE(speech_ready(s));
  EXPECT_EQ(s.fifo[(s.fifo_write + 15) & 15], 0x8F);  // byte 16 kept, byte 17 dropped
}

TEST(SpeechCommand, SpeakExternalRaisesBufferEmptyOnceOtherBytesAreIgnored) {
  struct row {
    uint8_t byte;
    bool external;
  } rows[] = {{0x60, true}, {0xE0, true}, {0x6F, true}, {0x70, false}, {0x10, false}, {0x00, false}, {0x50, false}};
  for (const row& r : rows) {
    speech_state s = fresh();
    speech_write(s, r.byte);
    speech_generate(s, nullptr, 0);  // a command is taken when the chip next runs
    EXPECT_EQ(s.external_mode, r.external) << std::hex << int(r.byte);
    EXPECT_EQ(s.fifo_count, 0) << "consumed " << std::hex << int(r.byte);
    EXPECT_EQ(speech_status(s), r.external ? (bl | be) : bl) << std::hex << int(r.byte);
    EXPECT_EQ(one_sample(s), 0);
  }
  speech_state s = fresh();
  speech_write(s, 0x60);
  speech_generate(s, nullptr, 0);
  EXPECT_TRUE(s.irq_flag);
  speech_status(s);
  EXPECT_FALSE(s.irq_flag);
  speech_write(s, 0x60);  // now data, not a command
  speech_generate(s, nullptr, 0);
  EXPECT_FALSE(s.irq_flag);
  EXPECT_EQ(s.fifo_count, 1);
}

lpc_frame voiced(int energy, int pitch, std::initializer_list<int> k) {
  lpc_frame f{energy, false, pitch, {}};
  int i = 0;
  for (int v : k) f.k[i++] = v;
  return f;
}

// The phrase: two voiced frames, a repeat, an unvoiced frame, a silence frame, a voiced frame
// and the stop frame: six frames before the stop.
std::vector<uint8_t> phrase_bytes(int* frames_before_stop) {
  lpc_bits b;
  b.frame(voiced(10, 20, {18, 20, 9, 10, 8, 7, 8, 4, 4, 3}));
  b.frame(voiced(12, 24, {16, 22, 7, 11, 9, 6, 7, 5, 3, 4}));
  b.frame({12, true, 26, {}});
  b.frame({9, false, 0, {20, 12, 8, 6}});
  b.frame({0, false, 0, {}});
  b.frame(voiced(11, 30, {17, 21, 8, 10, 8, 7, 8, 4, 4, 3}));
  b.frame({15, false, 0, {}});
  *frames_before_stop = 6;
  // Pad to whole bytes and a little more so the last frame is never short of data.
  std::vector<uint8_t> bytes = b.bytes();
  bytes.push_back(0);
  return bytes;
}

// Speaks the phrase as the sound program does: the command, then bytes while the chip is
// ready, one sample at a time.
struct spoken {
  std::vector<int16_t> samples;
  std::vector<uint8_t> status;                  // status after each sample
  std::vector<std::array<int32_t, 12>> params;  // energy, pitch, K1-K10 in use at each sample
};

spoken speak_on(speech_state& s, const std::vector<uint8_t>& data, int max_samples) {
  speech_write(s, 0x60);
  size_t next = 0;
  spoken r;
  for (int i = 0; i < max_samples; ++i) {
    while (next < data.size() && speech_ready(s)) speech_write(s, data[next++]);
    r.samples.push_back(one_sample(s));
    r.status.push_back(speech_status(s));
    std::array<int32_t, 12> p{s.cur_energy, s.cur_pitch};
    std::copy(std::begin(s.cur_k), std::end(s.cur_k), p.begin() + 2);
    r.params.push_back(p);
  }
  return r;
}

spoken speak(const std::vector<uint8_t>& data, int max_samples) {
  speech_state s = fresh();
  return speak_on(s, data, max_samples);
}

TEST(SpeechPhrase, FrameTimingAndStatusFlags) {
  int frames = 0;
  const std::vector<uint8_t> data = phrase_bytes(&frames);
  const spoken r = speak(data, 3000);
  // Talk status from the first sample until (frames + 1) frames of 200 samples have played:
  // the first frame is played at its own parameters, the last fades out before the stop.
  const int end = (frames + 1) * 200;
  for (int i = 0; i < end; ++i) ASSERT_TRUE(r.status[i] & ts) << "sample " << i;
  for (size_t i = end; i < r.status.size(); ++i) {
    ASSERT_EQ(r.status[i] & ts, 0) << "sample " << i;
    ASSERT_EQ(r.samples[i], 0) << "sample " << i;
  }
  // The stop frame empties the FIFO: buffer low after the end, never buffer empty while
  // data kept coming.
  EXPECT_TRUE(r.status[end] & bl);
  for (int i = 0; i < end; ++i) ASSERT_EQ(r.status[i] & be, 0) << "sample " << i;

  // Speech is audible in the voiced frames and exactly silent where nothing was ever excited.
  int loud = 0;
  for (int i = 0; i < 400; ++i) loud += r.samples[i] != 0;
  EXPECT_GT(loud, 300);
}

TEST(SpeechPhrase, FirstFrameHoldsItsParametersThenFramesGlide) {
  int frames = 0;
  const std::vector<uint8_t> data = phrase_bytes(&frames);
  speech_state s = fresh();
  speech_write(s, 0x60);
  for (uint8_t b : data) speech_write(s, b);  // 16 bytes at most: enough for two frames
  std::vector<uint16_t> energy, pitch;
  for (int i = 0; i < 400; ++i) {
    one_sample(s);
    energy.push_back(s.cur_energy);
    pitch.push_back(s.cur_pitch);
  }
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(energy[i], 81) << i;  // energy index 10
    ASSERT_EQ(pitch[i], 35) << i;   // pitch index 20
  }
  // Second frame glides from frame 1 (81, 35) to frame 2 (161, 39) in steps at 25, 50, ...
  EXPECT_EQ(energy[200], 81);
  EXPECT_EQ(energy[224], 81);
  EXPECT_EQ(energy[225], 81 + (161 - 81) / 8);
  EXPECT_EQ(energy[399], 161);
  EXPECT_EQ(pitch[399], 39);
}

TEST(SpeechPhrase, VoicedOutputRepeatsAtThePitchPeriod) {
  // One voiced frame repeated: after the filter settles the output is periodic in the pitch.
  lpc_bits b;
  b.frame(voiced(10, 20, {18, 20, 9, 10, 8, 7, 8, 4, 4, 3}));
  for (int i = 0; i < 5; ++i) b.frame({10, true, 20, {}});
  b.frame({15, false, 0, {}});
  std::vector<uint8_t> data = b.bytes();
  data.push_back(0);
  const spoken r = speak(data, 1400);
  const int period = 35;  // pitch index 20
  auto corr = [&](int lag) {
    double c = 0;
    for (int i = 600; i < 1000; ++i) c += double(r.samples[i]) * r.samples[i + lag];
    return c;
  };
  const double at_period = corr(period);
  for (int lag = 5; lag < 60; ++lag) {
    if (lag == period) continue;
    EXPECT_LT(corr(lag), at_period) << "lag " << lag;
  }
}

TEST(SpeechPhrase, EnergyZeroExcitesNothingButTheLatticeRingsOut) {
  // A fresh chip speaking only silence frames stays exactly 0 while talking.
  lpc_bits quiet;
  for (int i = 0; i < 4; ++i) quiet.frame({0, false, 0, {}});
  quiet.frame({15, false, 0, {}});
  std::vector<uint8_t> qdata = quiet.bytes();
  qdata.insert(qdata.end(), 8, 0);
  const spoken q = speak(qdata, 1200);
  for (size_t i = 0; i < q.samples.size(); ++i) ASSERT_EQ(q.samples[i], 0) << i;
  EXPECT_TRUE(q.status[100] & ts);

  // Before a stop frame the energy fades to 0 at the frame's last step (sample 375 of the
  // second frame) while the coefficients stay: the excitation is 0 from there on, but the
  // filter keeps ringing.
  lpc_bits b;
  b.frame(voiced(14, 20, {0, 28, 9, 10, 8, 7, 8, 4, 4, 3}));
  b.frame({15, false, 0, {}});
  std::vector<uint8_t> data = b.bytes();
  data.insert(data.end(), 8, 0);
  speech_state s = fresh();
  speech_write(s, 0x60);
  for (uint8_t byte : data) speech_write(s, byte);
  int ringing = 0;
  for (int i = 0; i < 400; ++i) {
    const int16_t v = one_sample(s);
    if (i >= 375) {
      ASSERT_EQ(s.cur_energy, 0) << i;
      ringing += v != 0;
    }
  }
  EXPECT_GT(ringing, 5);
  EXPECT_EQ(one_sample(s), 0);
  EXPECT_EQ(speech_status(s) & ts, 0);
}

TEST(SpeechFifo, OutputStaysZeroUntilTheNinthByte) {
  speech_state s = fresh();
  speech_write(s, 0x60);
  speech_generate(s, nullptr, 0);
  lpc_bits b;
  for (int i = 0; i < 3; ++i) b.frame(voiced(12, 20, {18, 20, 9, 10, 8, 7, 8, 4, 4, 3}));
  const std::vector<uint8_t>& data = b.bytes();
  for (int i = 0; i < 8; ++i) speech_write(s, data[i]);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(one_sample(s), 0);
  EXPECT_EQ(speech_status(s) & ts, 0);
  speech_write(s, data[8]);
  one_sample(s);
  EXPECT_TRUE(speech_status(s) & ts);
}

TEST(SpeechFifo, RunningDryEndsSpeechWithBufferEmpty) {
  lpc_bits b;
  for (int i = 0; i < 6; ++i) b.frame(voiced(12, 20, {18, 20, 9, 10, 8, 7, 8, 4, 4, 3}));
  const std::vector<uint8_t>& data = b.bytes();
  speech_state s = fresh();
  speech_write(s, 0x60);
  for (int i = 0; i < 16; ++i) speech_write(s, data[i]);  // then nothing more arrives
  std::vector<int16_t> out(1000, 0x1234);
  speech_generate(s, out.data(), 1000);
  const uint8_t st = speech_status(s);
  EXPECT_EQ(st & ts, 0);
  EXPECT_TRUE(st & be);
  EXPECT_TRUE(st & bl);
  EXPECT_FALSE(s.external_mode);
  EXPECT_EQ(s.fifo_count, 0);
  // 16 bytes hold two whole voiced frames (100 bits): 200 samples at frame 1, 200 gliding
  // to frame 2, then the third frame is short of data.
  int last_sound = -1;
  for (int i = 0; i < 1000; ++i)
    if (out[i] != 0) last_sound = i;
  EXPECT_LT(last_sound, 400);
  EXPECT_GT(last_sound, 300);
  for (int i = 400; i < 1000; ++i) ASSERT_EQ(out[i], 0) << i;
}

// First sample whose parameters in use or talk status differ, or -1.
int first_difference(const spoken& a, const spoken& b) {
  for (size_t i = 0; i < a.params.size() && i < b.params.size(); ++i)
    if (a.params[i] != b.params[i] || (a.status[i] & ts) != (b.status[i] & ts)) return static_cast<int>(i);
  return a.params.size() == b.params.size() ? -1 : static_cast<int>(std::min(a.params.size(), b.params.size()));
}

// A phrase that runs out of data part-way into a frame leaves the bit reader inside a byte;
// the next phrase's command and data must still be read from their first bit. Each first
// phrase below runs dry at a different bit of its last byte. The second phrase must decode the
// same frames as on a fresh chip; where the first phrase left the filter and the pitch period
// at rest, it must give the very same samples.
TEST(SpeechFifo, PhraseAfterRunningDryMidFramePlaysAsOnAFreshChip) {
  const lpc_frame v1 = voiced(12, 20, {18, 20, 9, 10, 8, 7, 8, 4, 4, 3});
  const lpc_frame v2 = voiced(10, 28, {16, 22, 7, 11, 9, 6, 7, 5, 3, 4});
  const lpc_frame silence{0, false, 0, {}}, repeat{11, true, 24, {}};
  struct row {
    const char* name;
    std::vector<lpc_frame> frames;
    size_t bytes;  // bytes of the packed frames written; the rest never arrives
    bool at_rest;  // filter and pitch period untouched by the first phrase
  };
  const row rows[] = {
      // 64 bits of silence, then energy and repeat of a voiced frame: dry at bit 5.
      {"silence then a voiced frame's first bits",
       {silence, silence, silence, silence, silence, silence, silence, silence, silence, silence, silence, silence,
        silence, silence, silence, silence, v1},
       9,
       true},
      // 100 bits of two voiced frames, then the third frame's energy, repeat and pitch: dry at bit 7.
      {"two voiced frames then part of a third", {v1, v2, v1}, 16, false},
      // 126 bits of whole frames, then two bits of the next energy: dry at bit 6.
      {"voiced frames and repeats then part of an energy", {v1, v2, repeat, repeat, silence, v1}, 16, false},
  };
  int frames = 0;
  const std::vector<uint8_t> second = phrase_bytes(&frames);
  const spoken alone = speak(second, 2000);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    lpc_bits b;
    for (const lpc_frame& f : r.frames) b.frame(f);
    ASSERT_GE(b.bytes().size(), r.bytes);
    speech_state s = fresh();
    speech_write(s, 0x60);
    speech_generate(s, nullptr, 0);
    for (size_t i = 0; i < r.bytes; ++i) speech_write(s, b.bytes()[i]);
    std::vector<int16_t> out(200);
    for (int i = 0; i < 40 && s.external_mode; ++i) speech_generate(s, out.data(), 200);
    const uint8_t st = speech_status(s);
    ASSERT_FALSE(s.external_mode);
    ASSERT_EQ(st & (ts | be), be);  // ran dry: not talking, buffer empty

    const spoken after = speak_on(s, second, 2000);
    EXPECT_EQ(first_difference(after, alone), -1) << "parameters or talk status differ from this sample on";
    if (r.at_rest) {
      EXPECT_EQ(after.samples, alone.samples);
    } else {
      int loud = 0;
      for (int i = 0; i < 400; ++i) loud += after.samples[i] != 0;
      EXPECT_GT(loud, 300);
    }
  }
}

TEST(SpeechFifo, AnyBytesNeverCrash) {
  speech_state s = fresh();
  uint32_t x = 12345;
  std::vector<int16_t> out(189);
  for (int i = 0; i < 20000; ++i) {
    x = x * 1103515245u + 12345u;
    const uint8_t byte = static_cast<uint8_t>(x >> 16);
    if ((x >> 8) & 1) {
      speech_write(s, (i % 97) == 0 ? 0x60 : byte);
    }
    speech_generate(s, out.data(), static_cast<int>((x >> 24) % 8));
    if ((i & 7) == 0) speech_status(s);
  }
  EXPECT_LE(s.fifo_count, 16);
  EXPECT_GE(s.fifo_count, 0);
}

}  // namespace

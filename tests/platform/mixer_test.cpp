// The audio stream policy against a fake queue: priming, starvation, overflow flush, the
// statistics line, the volume curve and stream_open's refusals; and against a device that
// plays in simulated time, paced runs that must neither starve nor flush.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/log.h"
#include "platform/mixer.h"
#include "support/file_text.h"

namespace {

// A queue whose depth the test sets; every call is recorded.
struct fake_queue {
  uint32_t depth = 0;
  std::vector<std::string> calls;
  std::vector<std::vector<int16_t>> submitted;
  bool fail_init = false;
  int init_result = 0;  // what a successful init gives: 0, or audio_device_silent
  int rate = 0, channels = 0;
  // What the calls that can fail give (0: success).
  int submit_result = 0, start_result = 0, flush_result = 0, volume_result = 0;
  std::vector<std::pair<char, float>> volumes;  // 'm' master, 's' stream
};
fake_queue fq;

const audio_queue_device fake{
    [](char* name, size_t size) {
      snprintf(name, size, "fake");
      return fq.fail_init ? -1 : fq.init_result;
    },
    [] { fq.calls.push_back("end"); },
    [](int rate, int channels) {
      fq.rate = rate;
      fq.channels = channels;
      fq.calls.push_back("open");
      return 0;
    },
    [] { fq.calls.push_back("close"); },
    [](uint32_t) { return fq.depth; },
    [](const void* data, uint32_t bytes) {
      const auto* s = static_cast<const int16_t*>(data);
      fq.submitted.emplace_back(s, s + bytes / 2);
      fq.calls.push_back("submit");
      if (fq.submit_result) return fq.submit_result;
      ++fq.depth;
      return 0;
    },
    [] {
      fq.calls.push_back("start");
      return fq.start_result;
    },
    [] {
      fq.calls.push_back("stop");
      return 0;
    },
    [] {
      fq.calls.push_back("flush");
      fq.depth = 0;
      return fq.flush_result;
    },
    nullptr,
    nullptr,
};

struct AudioStream : ::testing::Test {
  std::vector<int16_t> block = std::vector<int16_t>(512, 1000);
  void SetUp() override {
    fq = fake_queue{};
    mixer_use_device(&fake);
    ASSERT_EQ(mixer_init(), 0);
    mixer_set_latency_blocks(6);
    ASSERT_EQ(stream_open(44100, 1), 0);
    stream_set_volume(255);
    char line[160];
    mixer_stats_line(line, sizeof line);
    fq.calls.clear();
  }
  void TearDown() override { mixer_end(); }
  std::string stats() {
    char line[160];
    mixer_stats_line(line, sizeof line);
    return line;
  }
};

TEST_F(AudioStream, FirstPushPrimesThenSubmitsThenStarts) {
  stream_push(block.data(), 512);
  ASSERT_EQ(fq.calls.size(), 8u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(fq.calls[i], "submit");
  EXPECT_EQ(fq.calls[6], "submit");
  EXPECT_EQ(fq.calls[7], "start");
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(fq.submitted[i].size(), 512u);
    EXPECT_EQ(fq.submitted[i][100], 0);  // silence
  }
  // The data, through the master level (80 %) and the stream level 255.
  EXPECT_EQ(fq.submitted[6][0], static_cast<int16_t>(std::lround(1000 * volume_curve(0.8))));
  stream_push(block.data(), 512);
  EXPECT_EQ(fq.calls.size(), 9u);  // running: just the data
  EXPECT_EQ(stats(), "stream: 2 pushes, 0 starved, 0 flushed, depth 0..7 avg 3.5");
}

TEST_F(AudioStream, DrainedQueueCountsStarvationAndReprimes) {
  stream_push(block.data(), 512);
  fq.depth = 0;  // played out
  fq.calls.clear();
  stream_push(block.data(), 100);
  EXPECT_EQ(fq.calls.size(), 7u);  // six silent blocks and the data
  EXPECT_EQ(fq.submitted.back().size(), 100u);
  for (size_t i = fq.submitted.size() - 7; i + 1 < fq.submitted.size(); ++i)
    EXPECT_EQ(fq.submitted[i].size(), 512u);  // the cushion is whole device buffers
  const std::string line = stats();
  EXPECT_NE(line.find(" 1 starved"), std::string::npos) << line;
}

TEST_F(AudioStream, FifteenQueuedFlushesAndReprimes) {
  stream_push(block.data(), 512);
  fq.depth = 15;
  fq.calls.clear();
  stream_push(block.data(), 512);
  ASSERT_GE(fq.calls.size(), 1u);
  EXPECT_EQ(fq.calls[0], "flush");
  EXPECT_EQ(fq.calls.size(), 8u);
  fq.depth = 14;
  fq.calls.clear();
  stream_push(block.data(), 512);
  EXPECT_EQ(fq.calls.size(), 1u);
  EXPECT_EQ(stats(), "stream: 3 pushes, 0 starved, 1 flushed, depth 0..15 avg 9.7");
  EXPECT_EQ(stats(), "stream: 0 pushes, 0 starved, 0 flushed, depth 0..0 avg 0.0");
}

// A pause silences at once; the first push after it starts the stream afresh, and the queue
// that ran dry during the pause is no starvation.
TEST_F(AudioStream, PauseSilencesAtOnceAndResumesWithoutStarvation) {
  stream_push(block.data(), 512);
  fq.calls.clear();
  stream_pause();
  EXPECT_EQ(fq.calls, (std::vector<std::string>{"stop", "flush"}));
  EXPECT_EQ(fq.depth, 0u);
  stream_pause();  // already silent: nothing more
  EXPECT_EQ(fq.calls.size(), 2u);
  fq.calls.clear();
  stream_push(block.data(), 512);
  ASSERT_EQ(fq.calls.size(), 8u);  // six silent blocks, the data, start
  EXPECT_EQ(fq.calls[7], "start");
  EXPECT_EQ(stats(), "stream: 2 pushes, 0 starved, 0 flushed, depth 0..0 avg 0.0");
}

TEST_F(AudioStream, LargeBlocksAreCutAt512AndEmptyPushesIgnored) {
  std::vector<int16_t> big(2000, 5);
  stream_push(big.data(), 2000);
  EXPECT_EQ(fq.submitted.back().size(), 512u);
  const size_t n = fq.calls.size();
  stream_push(big.data(), 0);
  stream_push(nullptr, 10);
  EXPECT_EQ(fq.calls.size(), n);
}

TEST_F(AudioStream, OpenRefusalsAndCloseOrder) {
  EXPECT_EQ(stream_open(44100, 1), 0);  // already open: no second voice
  EXPECT_TRUE(fq.calls.empty());
  stream_close();
  EXPECT_EQ(fq.calls, (std::vector<std::string>{"stop", "flush", "close"}));
  EXPECT_EQ(stream_open(44100, 3), -1);
  EXPECT_EQ(stream_open(0, 1), -1);
  EXPECT_EQ(stream_open(22050, 2), 0);
  EXPECT_EQ(fq.channels, 2);
}

// A device that plays like SDL's queue: every period it pulls one 512-frame buffer from the
// queue (what is missing is played as silence). Time is simulated in microseconds.
struct paced_queue {
  uint64_t queued_bytes = 0;
  bool playing = false;
  double next_pull_us = 0;
  uint64_t pulls = 0, short_pulls = 0;  // short: the queue held less than one buffer
  std::vector<uint32_t> primed_sizes;   // sizes of the silent (all-zero) submits
};
paced_queue pq;
constexpr double pull_period_us = 512 * 1e6 / 44100;  // 11.6 ms

const audio_queue_device paced{
    [](char* name, size_t size) {
      snprintf(name, size, "paced");
      return 0;
    },
    [] {},
    [](int, int) { return 0; },
    [] {},
    [](uint32_t block_bytes) { return static_cast<uint32_t>((pq.queued_bytes + block_bytes - 1) / block_bytes); },
    [](const void* data, uint32_t bytes) {
      const auto* s = static_cast<const int16_t*>(data);
      if (std::all_of(s, s + bytes / 2, [](int16_t v) { return v == 0; })) pq.primed_sizes.push_back(bytes / 2);
      pq.queued_bytes += bytes;
      return 0;
    },
    [] {
      pq.playing = true;
      return 0;
    },
    [] {
      pq.playing = false;
      return 0;
    },
    [] {
      pq.queued_bytes = 0;
      return 0;
    },
    nullptr,
    nullptr,
};

// Plays the device up to time t_us.
void play_until(double t_us) {
  while (pq.next_pull_us <= t_us) {
    if (pq.playing) {
      ++pq.pulls;
      if (pq.queued_bytes < 1024) ++pq.short_pulls;
      pq.queued_bytes -= std::min<uint64_t>(pq.queued_bytes, 1024);
    }
    pq.next_pull_us += pull_period_us;
  }
}

struct PacedStream : ::testing::Test {
  void SetUp() override {
    pq = paced_queue{};
    mixer_use_device(&paced);
    ASSERT_EQ(mixer_init(), 0);
    mixer_set_latency_blocks(6);
    ASSERT_EQ(stream_open(44100, 1), 0);
    stream_set_volume(255);
  }
  void TearDown() override { mixer_end(); }
  static std::string stats() {
    char line[160];
    mixer_stats_line(line, sizeof line);
    return line;
  }
  // Runs `seconds` of simulated time in which a pass every `pass_us` (+ jitter) pushes the
  // samples the machine made since the last pass (at 44100 Hz), split into pieces of at most
  // 512 as the shell does. Returns the statistics lines of the first second and of the rest.
  std::pair<std::string, std::string> run(double seconds, double pass_us, double jitter_us) {
    std::vector<int16_t> samples(4096, 700);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-jitter_us, jitter_us);
    uint64_t made = 0;
    std::string first_second;
    for (double t = 0; t < seconds * 1e6;) {
      t += pass_us + jitter(random);
      play_until(t);
      const uint64_t due = static_cast<uint64_t>(t * 44100 / 1e6);
      const int n = static_cast<int>(due - made);
      made = due;
      for (int done = 0; done < n; done += 512) stream_push(samples.data(), std::min(512, n - done));
      if (first_second.empty() && t >= 1e6) first_second = stats();
    }
    return {first_second, stats()};
  }
};

constexpr const char* clean = " 0 starved, 0 flushed";

// A paced run: a pass about every millisecond pushes 40-60 frames while the device takes 512
// every 11.6 ms. The queue must neither run dry nor be flushed, from the first push on.
TEST_F(PacedStream, SmallPushesEveryMillisecondNeitherStarveNorFlush) {
  const auto [first, rest] = run(10, 1150, 230);
  EXPECT_NE(first.find(clean), std::string::npos) << first;
  EXPECT_NE(rest.find(clean), std::string::npos) << rest;
  EXPECT_EQ(pq.short_pulls, 0u);
  EXPECT_GT(pq.pulls, 800u);
  // The cushion is counted in device buffers: six silent blocks of 512 frames.
  ASSERT_GE(pq.primed_sizes.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pq.primed_sizes[i], 512u);
}

// A pass per 1/60 s pushes 735 frames as pieces of 512 and 223.
TEST_F(PacedStream, FramePushesOf512And223NeitherStarveNorFlush) {
  const auto [first, rest] = run(10, 1e6 / 60, 0);
  EXPECT_NE(first.find(clean), std::string::npos) << first;
  EXPECT_NE(rest.find(clean), std::string::npos) << rest;
  EXPECT_EQ(pq.short_pulls, 0u);
}

TEST(AudioStreamInit, WithoutAnEngineStreamsFailQuietly) {
  fq = fake_queue{};
  fq.fail_init = true;
  mixer_use_device(&fake);
  EXPECT_EQ(mixer_init(), -1);
  EXPECT_EQ(stream_open(44100, 1), -1);
  int16_t s[4] = {1, 2, 3, 4};
  stream_push(s, 4);
  EXPECT_TRUE(fq.submitted.empty());
  mixer_end();
}

using support::count_of;

std::filesystem::path log_path(const char* name) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") / "mixer";
  std::filesystem::create_directories(dir);
  return dir / name;
}

// A device that only stands in for a missing sound card is said once, at WARN; the stream runs
// on it as on any other. A device that plays says nothing of the kind.
TEST(AudioStreamInit, ASilentDeviceIsSaidOnceAtWarn) {
  for (const int result : {audio_device_silent, 0}) {
    fq = fake_queue{};
    fq.init_result = result;
    mixer_use_device(&fake);
    const auto path = log_path("silent.log");
    log_open(path.string().c_str());
    ASSERT_EQ(mixer_init(), 0);
    ASSERT_EQ(mixer_init(), 0);  // already running: nothing more
    ASSERT_EQ(stream_open(44100, 1), 0);
    int16_t s[4] = {1, 2, 3, 4};
    stream_push(s, 4);
    mixer_end();
    log_close();
    const std::string log = support::read_file(path);
    EXPECT_EQ(count_of(log, "[WARN ] mixer.cpp:"), result ? 1u : 0u) << log;
    EXPECT_EQ(count_of(log, " mixer_init: no audio device: running silent\n"), result ? 1u : 0u) << log;
    EXPECT_FALSE(fq.submitted.empty());
  }
}

TEST(StreamVolumeCurve, Points) {
  EXPECT_EQ(volume_curve(0), 0.0);
  EXPECT_EQ(volume_curve(-1), 0.0);
  EXPECT_EQ(volume_curve(1), 1.0);
  EXPECT_NEAR(volume_curve(0.05), std::pow(10.0, -12.0 / 20), 1e-12);
  EXPECT_NEAR(20 * std::log10(volume_curve(0.8)), -2.526, 1e-3);
  EXPECT_NEAR(volume_curve(0.025), std::pow(10.0, (0.25 * 68 - 80) / 20), 1e-12);
  // The shell's level from [sound] volume: 100 -> 255, 50 -> 128.
  EXPECT_EQ((100 * 51 + 10) / 20, 255);
  EXPECT_EQ((50 * 51 + 10) / 20, 128);
}

// A device with volumes of its own (XAudio2's voices) gets the levels as gains and the samples
// as they came; the level set before the stream opened reaches the new voice.
audio_queue_device with_volume() {
  audio_queue_device d = fake;
  d.master_volume = [](float gain) {
    fq.volumes.emplace_back('m', gain);
    return fq.volume_result;
  };
  d.stream_volume = [](float gain) {
    fq.volumes.emplace_back('s', gain);
    return fq.volume_result;
  };
  return d;
}

TEST(AudioStreamVolume, ADeviceWithVolumesGetsGainsAndUnscaledSamples) {
  fq = fake_queue{};
  const audio_queue_device d = with_volume();
  mixer_use_device(&d);
  ASSERT_EQ(mixer_init(), 0);
  stream_set_volume(128);  // no voice yet: kept for it
  ASSERT_EQ(stream_open(44100, 1), 0);
  stream_set_volume(255);
  const std::vector<std::pair<char, float>> expected = {
      {'m', static_cast<float>(volume_curve(0.8))},
      {'s', static_cast<float>(volume_curve(128 / 255.0))},
      {'s', 1.0f},
  };
  EXPECT_EQ(fq.volumes, expected);
  const std::vector<int16_t> block = {1000, -32768, 32767, 7};
  stream_push(block.data(), 4);
  EXPECT_EQ(fq.submitted.back(), block);
  mixer_end();
}

// Each failing device call is logged with the device's own code and what failed; the stream
// goes on.
TEST(AudioStreamFailures, LoggedWithTheDeviceCode) {
  constexpr int code = static_cast<int>(0x88960001u);
  const struct {
    int fake_queue::*result;
    uint32_t depth;  // queued before the second push
    const char* line;
  } cases[] = {
      {&fake_queue::submit_result, 3, "SubmitSourceBuffer (stream) failed: 0x88960001\n"},
      {&fake_queue::submit_result, 0, "SubmitSourceBuffer (stream prime) failed: 0x88960001\n"},
      {&fake_queue::start_result, 3, "Voice start (stream) failed: 0x88960001\n"},
      {&fake_queue::flush_result, 15, "FlushSourceBuffers (stream overflow) failed: 0x88960001\n"},
      {&fake_queue::volume_result, 3, "SetVolume (master) failed: 0x88960001\n"},
      {&fake_queue::volume_result, 3, "SetVolume (stream) failed: 0x88960001\n"},
  };
  for (const auto& c : cases) {
    fq = fake_queue{};
    fq.init_result = 0;
    const audio_queue_device d = with_volume();
    mixer_use_device(&d);
    const auto path = log_path("failures.log");
    log_open(path.string().c_str());
    if (c.result == &fake_queue::volume_result) fq.volume_result = code;
    ASSERT_EQ(mixer_init(), 0) << c.line;
    mixer_set_latency_blocks(2);
    ASSERT_EQ(stream_open(44100, 1), 0) << c.line;
    stream_set_volume(200);
    int16_t s[4] = {1, 2, 3, 4};
    if (c.result != &fake_queue::start_result) stream_push(s, 4);  // running
    fq.depth = c.depth;
    if (c.result != &fake_queue::volume_result) fq.*c.result = code;
    stream_push(s, 4);
    mixer_end();
    log_close();
    const std::string log = support::read_file(path);
    EXPECT_EQ(count_of(log, std::string("[ERROR] mixer.cpp:")), count_of(log, "[ERROR]")) << log;
    EXPECT_GE(count_of(log, c.line), 1u) << c.line << "\n" << log;
  }
  mixer_use_device(&fake);
}

}  // namespace

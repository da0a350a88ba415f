// The XAudio2 device under the audio stream: against an engine of our own (the calls, their
// order, the failures and a paced run whose buffers must stay intact while the voice holds
// them), and against the system's XAudio2, which either plays or fails with a logged reason.
#include "platform/win32/xaudio_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "base/log.h"
#include "platform/mixer.h"
#include "support/file_text.h"

namespace {

// Without CORVANE_TEST_TMP the logs go under the working directory. The directory is made on each
// call, so a test can open its log there straight away.
std::filesystem::path log_path(const char* name) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const std::filesystem::path dir = std::filesystem::path(base ? base : ".") / "xaudio";
  std::filesystem::create_directories(dir);
  return dir / name;
}

using support::count_of;

// What the fake engine saw and what it answers.
struct engine_record {
  // Each fake that matters appends its name here in call order. Tests compare the whole list, so a
  // new entry in any fake changes what they must expect.
  std::vector<std::string> calls;
  // The answers a test can set to make one step fail. A failing call is still written to calls,
  // but its counter and output stay as they were.
  HRESULT create_result = S_OK, output_result = S_OK, master_result = S_OK, source_result = S_OK;
  HRESULT submit_result = S_OK;
  int engines = 0, releases = 0, masters = 0, masters_destroyed = 0, sources = 0, sources_destroyed = 0;
  // 99 is a value no test expects. XAUDIO2_DEFAULT_SAMPLERATE is 0, so a start value of 0 would
  // let the rate check pass without any mastering voice being made.
  UINT32 master_channels = 99, master_rate = 99;
  AUDIO_STREAM_CATEGORY category = AudioCategory_Other;
  WAVEFORMATEX format{};
  float ratio = 0;
  // Starts as true so that the check for no callback passes only after CreateSourceVoice was
  // called with a null one.
  bool callback = true;
  float master_volume = -1, stream_volume = -1;
  // The voice's queue: each buffer with the bytes it held when submitted.
  struct queued {
    // The device's own memory, not a copy: it has to stay valid and unchanged until the voice lets
    // go of the buffer.
    const BYTE* data;
    std::vector<BYTE> copy;
  };
  std::deque<queued> queue;
  // Goes back to 0 whenever the front buffer finishes or the queue is flushed, as it counts from
  // the start of whichever buffer is in front.
  size_t played_bytes = 0;      // of the front buffer
  std::vector<int16_t> played;  // everything the voice played, in order
  uint32_t most_queued = 0;
  int overwritten = 0;  // buffers whose memory changed while the voice held them
  bool running = false;
};
// One record is shared by the engine, both voices and play(), because the device gets nothing but
// interface pointers. Assigning a fresh engine_record resets the whole fake.
engine_record er;

// Fills in the methods that mastering and source voices have in common, with answers of no use to
// the caller. SetVolume and DestroyVoice are left to the derived fakes, since those record
// something. The interface is a parameter because both voice interfaces inherit these methods
// separately.
template <typename Base>
struct fake_voice : Base {
  void STDMETHODCALLTYPE GetVoiceDetails(XAUDIO2_VOICE_DETAILS*) override {}
  HRESULT STDMETHODCALLTYPE SetOutputVoices(const XAUDIO2_VOICE_SENDS*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetEffectChain(const XAUDIO2_EFFECT_CHAIN*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnableEffect(UINT32, UINT32) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DisableEffect(UINT32, UINT32) override { return E_NOTIMPL; }
  void STDMETHODCALLTYPE GetEffectState(UINT32, WINBOOL*) override {}
  HRESULT STDMETHODCALLTYPE SetEffectParameters(UINT32, const void*, UINT32, UINT32) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetEffectParameters(UINT32, void*, UINT32) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetFilterParameters(const XAUDIO2_FILTER_PARAMETERS*, UINT32) override { return E_NOTIMPL; }
  void STDMETHODCALLTYPE GetFilterParameters(XAUDIO2_FILTER_PARAMETERS*) override {}
  HRESULT STDMETHODCALLTYPE SetOutputFilterParameters(IXAudio2Voice*, const XAUDIO2_FILTER_PARAMETERS*,
                                                      UINT32) override {
    return E_NOTIMPL;
  }
  void STDMETHODCALLTYPE GetOutputFilterParameters(IXAudio2Voice*, XAUDIO2_FILTER_PARAMETERS*) override {}
  void STDMETHODCALLTYPE GetVolume(float*) override {}
  HRESULT STDMETHODCALLTYPE SetChannelVolumes(UINT32, const float*, UINT32) override { return E_NOTIMPL; }
  void STDMETHODCALLTYPE GetChannelVolumes(UINT32, float*) override {}
  HRESULT STDMETHODCALLTYPE SetOutputMatrix(IXAudio2Voice*, UINT32, UINT32, const float*, UINT32) override {
    return E_NOTIMPL;
  }
  void STDMETHODCALLTYPE GetOutputMatrix(IXAudio2Voice*, UINT32, UINT32, float*) override {}
};

struct fake_master : fake_voice<IXAudio2MasteringVoice> {
  HRESULT STDMETHODCALLTYPE SetVolume(float v, UINT32) override {
    er.master_volume = v;
    return S_OK;
  }
  void STDMETHODCALLTYPE DestroyVoice() override {
    er.calls.push_back("destroy master");
    ++er.masters_destroyed;
  }
  void STDMETHODCALLTYPE GetChannelMask(DWORD*) override {}
};

// Compares the submitted address with the snapshot taken at submission. It is called whenever the
// voice gives a buffer up: played to its end, flushed or destroyed. A buffer refilled too early
// therefore counts once.
void check_intact(const engine_record::queued& q) {
  if (!std::equal(q.copy.begin(), q.copy.end(), q.data)) ++er.overwritten;
}

struct fake_source : fake_voice<IXAudio2SourceVoice> {
  HRESULT STDMETHODCALLTYPE SetVolume(float v, UINT32) override {
    er.stream_volume = v;
    return S_OK;
  }
  // Buffers still queued are checked before they are dropped. The voice itself is a static object,
  // so nothing is freed and a later create can hand it out again.
  void STDMETHODCALLTYPE DestroyVoice() override {
    er.calls.push_back("destroy source");
    for (const auto& q : er.queue) check_intact(q);
    er.queue.clear();
    ++er.sources_destroyed;
  }
  HRESULT STDMETHODCALLTYPE Start(UINT32, UINT32) override {
    er.calls.push_back("start");
    er.running = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stop(UINT32, UINT32) override {
    er.calls.push_back("stop");
    er.running = false;
    return S_OK;
  }
  // The logged number is in bytes: 512 mono 16-bit frames give "submit 1024". The entry is written
  // before the result is decided, so refused buffers show in calls too. A full queue is refused as
  // a real voice would, at XAUDIO2_MAX_QUEUED_BUFFERS.
  HRESULT STDMETHODCALLTYPE SubmitSourceBuffer(const XAUDIO2_BUFFER* b, const XAUDIO2_BUFFER_WMA*) override {
    er.calls.push_back("submit " + std::to_string(b->AudioBytes));
    if (FAILED(er.submit_result)) return er.submit_result;
    if (er.queue.size() >= XAUDIO2_MAX_QUEUED_BUFFERS) return XAUDIO2_E_INVALID_CALL;
    er.queue.push_back({b->pAudioData, std::vector<BYTE>(b->pAudioData, b->pAudioData + b->AudioBytes)});
    // Taken after the push, so it is the highest number of buffers ever held at once, the new one
    // included.
    er.most_queued = std::max<uint32_t>(er.most_queued, static_cast<uint32_t>(er.queue.size()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FlushSourceBuffers() override {
    er.calls.push_back("flush");
    for (const auto& q : er.queue) check_intact(q);
    er.queue.clear();
    // The partly played front buffer went with the queue. Keeping its offset would make the next
    // buffer start in its middle.
    er.played_bytes = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Discontinuity() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ExitLoop(UINT32) override { return E_NOTIMPL; }
  // Only the queue length is filled in. The other fields read as zero, so a device that measured
  // progress by samples played would see none here.
  void STDMETHODCALLTYPE GetState(XAUDIO2_VOICE_STATE* s, UINT32) override {
    *s = XAUDIO2_VOICE_STATE{};
    s->BuffersQueued = static_cast<UINT32>(er.queue.size());
  }
  HRESULT STDMETHODCALLTYPE SetFrequencyRatio(float, UINT32) override { return E_NOTIMPL; }
  void STDMETHODCALLTYPE GetFrequencyRatio(float*) override {}
  HRESULT STDMETHODCALLTYPE SetSourceSampleRate(UINT32) override { return E_NOTIMPL; }
};

fake_master master_voice;
fake_source source_voice;

// Plays `bytes` of the queue as a running voice would, checking each buffer as it finishes.
void play(size_t bytes) {
  // Ends early when the voice is stopped or the queue runs dry. What is left of bytes is then
  // dropped, and no silence is added to er.played for the gap.
  while (bytes > 0 && er.running && !er.queue.empty()) {
    auto& front = er.queue.front();
    // Never reads past the front buffer. With 1000 of 1024 bytes played and 88 asked for, this
    // takes 24, and the next turn of the loop takes the other 64 from the buffer behind it.
    const size_t take = std::min(bytes, front.copy.size() - er.played_bytes);
    // Read from the device's memory and not from the snapshot, so a buffer overwritten while
    // queued also spoils the sample order in er.played.
    const auto* s = reinterpret_cast<const int16_t*>(front.data + er.played_bytes);
    er.played.insert(er.played.end(), s, s + take / 2);
    er.played_bytes += take;
    bytes -= take;
    if (er.played_bytes == front.copy.size()) {
      // Must come before pop_front, because front refers to the element that is removed.
      check_intact(front);
      er.queue.pop_front();
      er.played_bytes = 0;
    }
  }
}

struct fake_engine : IXAudio2 {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  // No reference count is kept: the engine is static, and 0 tells the caller that the last
  // reference is gone. The tests compare er.releases with the number of engines made.
  ULONG STDMETHODCALLTYPE Release() override {
    er.calls.push_back("release engine");
    ++er.releases;
    return 0;
  }
  HRESULT STDMETHODCALLTYPE RegisterForCallbacks(IXAudio2EngineCallback*) override { return E_NOTIMPL; }
  void STDMETHODCALLTYPE UnregisterForCallbacks(IXAudio2EngineCallback*) override {}
  HRESULT STDMETHODCALLTYPE CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format, UINT32,
                                              float ratio, IXAudio2VoiceCallback* callback, const XAUDIO2_VOICE_SENDS*,
                                              const XAUDIO2_EFFECT_CHAIN*) override {
    er.calls.push_back("create source");
    if (FAILED(er.source_result)) return er.source_result;
    // Copied by value, as the caller's structure need not outlive this call.
    er.format = *format;
    er.ratio = ratio;
    er.callback = callback != nullptr;
    ++er.sources;
    *voice = &source_voice;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateSubmixVoice(IXAudio2SubmixVoice**, UINT32, UINT32, UINT32, UINT32,
                                              const XAUDIO2_VOICE_SENDS*, const XAUDIO2_EFFECT_CHAIN*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateMasteringVoice(IXAudio2MasteringVoice** voice, UINT32 channels, UINT32 rate, UINT32,
                                                 LPCWSTR, const XAUDIO2_EFFECT_CHAIN*,
                                                 AUDIO_STREAM_CATEGORY category) override {
    er.calls.push_back("create master");
    if (FAILED(er.master_result)) return er.master_result;
    er.master_channels = channels;
    er.master_rate = rate;
    er.category = category;
    ++er.masters;
    *voice = &master_voice;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE StartEngine() override { return S_OK; }
  void STDMETHODCALLTYPE StopEngine() override {}
  HRESULT STDMETHODCALLTYPE CommitChanges(UINT32) override { return S_OK; }
  void STDMETHODCALLTYPE GetPerformanceData(XAUDIO2_PERFORMANCE_DATA*) override {}
  void STDMETHODCALLTYPE SetDebugConfiguration(const XAUDIO2_DEBUG_CONFIGURATION*, void*) override {}
};
fake_engine engine;

// Stands in for two entry points of the system: creating the engine and asking whether there is a
// default audio output. Both write to calls, so their order can be checked as well.
const xaudio_system fake_system{
    [](IXAudio2** e, HMODULE* library) {
      // The engine is a static object and no DLL was loaded for it, so the library handle is null.
      er.calls.push_back("create engine");
      *library = nullptr;
      if (FAILED(er.create_result)) return er.create_result;
      ++er.engines;
      *e = &engine;
      return S_OK;
    },
    [] {
      er.calls.push_back("output");
      return er.output_result;
    },
};

struct XAudioDevice : ::testing::Test {
  std::filesystem::path log = log_path("device.log");
  void SetUp() override {
    // The record is reset first, so calls made while the fake is being installed belong to the new
    // test.
    er = engine_record{};
    xaudio_use_system(&fake_system);
    mixer_use_device(xaudio_device());
    log_open(log.string().c_str());
  }
  void TearDown() override {
    // The mixer ends while the fake system is still installed and the log still open, so voices
    // and engine are given back through the fake that made them.
    mixer_end();
    log_close();
    xaudio_use_system(nullptr);
    mixer_use_device(nullptr);
  }
  // Closes the log so that all of its text is on disk before it is read. Logging then goes on in a
  // second file, which keeps the lines from TearDown out of the text under test.
  std::string log_text() {
    log_close();
    std::string text = support::read_file(log);
    log_open((log.string() + ".more").c_str());
    return text;
  }
};

TEST_F(XAudioDevice, VoicesAreMadeAsAskedAndTornDownInOrder) {
  ASSERT_EQ(mixer_init(), 0);
  EXPECT_EQ(er.master_channels, 2u);
  EXPECT_EQ(er.master_rate, static_cast<UINT32>(XAUDIO2_DEFAULT_SAMPLERATE));
  EXPECT_EQ(er.category, AudioCategory_GameEffects);
  EXPECT_FLOAT_EQ(er.master_volume, static_cast<float>(volume_curve(0.8)));
  // Set before a stream exists, so the check on stream_volume shows that the new voice takes over
  // the earlier setting. 51 of 255 is 0.2, the value given to volume_curve.
  stream_set_volume(51);
  ASSERT_EQ(stream_open(22050, 2), 0);
  EXPECT_EQ(er.format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(er.format.nChannels, 2);
  EXPECT_EQ(er.format.nSamplesPerSec, 22050u);
  EXPECT_EQ(er.format.wBitsPerSample, 16);
  // Two channels of 2 bytes make a 4-byte frame, and 22050 frames of 4 bytes make the 88200 bytes
  // per second checked below.
  EXPECT_EQ(er.format.nBlockAlign, 4);
  EXPECT_EQ(er.format.nAvgBytesPerSec, 88200u);
  EXPECT_EQ(er.ratio, 1.0f);
  EXPECT_FALSE(er.callback);
  EXPECT_FLOAT_EQ(er.stream_volume, static_cast<float>(volume_curve(0.2)));
  mixer_end();
  // The output is asked for before any engine is made. On the way down the source voice goes
  // before the mastering voice it feeds, and the engine goes last. No "start" appears because
  // nothing was pushed.
  const std::vector<std::string> expected = {"output",         "create engine",  "create master", "create source",
                                             "stop",           "flush",          "stop",          "flush",
                                             "destroy source", "destroy master", "release engine"};
  EXPECT_EQ(er.calls, expected);
  const std::string text = log_text();
  EXPECT_EQ(count_of(text, "mixer_init: Mixer init: XAudio2 2.9, 2-channel mastering voice, 20 channels\n"), 1u)
      << text;
  EXPECT_EQ(count_of(text, "[ERROR]"), 0u) << text;
}

// Whatever step fails, what was made is undone, the reason is logged and the stream stays shut.
TEST_F(XAudioDevice, AFailedStartUndoesItselfAndSaysWhy) {
  // The cast is needed because the literal does not fit a signed 32-bit HRESULT. The top bit makes
  // it negative, which is what FAILED tests for.
  constexpr HRESULT fail = static_cast<HRESULT>(0x88960004);
  const struct {
    // Points at the one result in engine_record that fails in this case; the others stay S_OK.
    HRESULT engine_record::*step;
    const char* line;
    // Engines made before the failure. Only the mastering voice case gets that far, so only there
    // must one engine be released.
    int engines;
  } cases[] = {
      {&engine_record::create_result, "mixer_init: XAudio2Create failed: 0x88960004\n", 0},
      {&engine_record::output_result, "mixer_init: XAudio2Create skipped: no default audio output (0x88960004)\n", 0},
      {&engine_record::master_result, "mixer_init: CreateMasteringVoice failed: 0x88960004\n", 1},
  };
  for (const auto& c : cases) {
    er = engine_record{};
    er.*c.step = fail;
    // log_text left the second log open, so the first is opened anew for each case. The counts of
    // 1 below hold only if the lines of the earlier cases are gone.
    log_close();
    log_open(log.string().c_str());
    EXPECT_EQ(mixer_init(), -1) << c.line;
    EXPECT_EQ(stream_open(44100, 1), -1);
    const std::string text = log_text();
    EXPECT_EQ(count_of(text, c.line), 1u) << text;
    EXPECT_EQ(count_of(text, "stream_open: mixer not initialized\n"), 1u) << text;
    EXPECT_EQ(er.engines, c.engines) << c.line;
    EXPECT_EQ(er.releases, c.engines) << c.line;
    EXPECT_EQ(er.masters, er.masters_destroyed) << c.line;
    EXPECT_EQ(er.sources, 0) << c.line;
  }
}

// Small pushes are gathered into buffers of at least 256 frames; the silent cushion goes over in
// whole 512-frame buffers, and the depth counts what the voice holds and what is gathered.
TEST_F(XAudioDevice, SmallPushesAreGatheredAndCounted) {
  ASSERT_EQ(mixer_init(), 0);
  // Three blocks of 512 silent frames, 2 bytes each, are the three "submit 1024" entries expected
  // from the first push.
  mixer_set_latency_blocks(3);
  ASSERT_EQ(stream_open(44100, 1), 0);
  std::vector<int16_t> block(48);
  // Values run from 1 to 48, never 0, so pushed samples cannot be mistaken for the cushion's
  // silence.
  for (int i = 0; i < 48; ++i) block[i] = static_cast<int16_t>(i + 1);
  er.calls.clear();
  stream_push(block.data(), 48);
  // The first push hands over the cushion and starts the voice. Its own 48 frames are below 256,
  // so they stay gathered and cause no submit.
  EXPECT_EQ(er.calls, (std::vector<std::string>{"submit 1024", "submit 1024", "submit 1024", "start"}));
  // Together with the first push, five pushes hold 240 frames, still too few. The sixth makes 288,
  // which go over as one buffer of 576 bytes.
  for (int i = 0; i < 5; ++i) stream_push(block.data(), 48);  // 288 frames gathered
  ASSERT_EQ(er.queue.size(), 4u);
  ASSERT_EQ(er.queue.back().copy.size(), 576u);
  const auto* handed = reinterpret_cast<const int16_t*>(er.queue.back().copy.data());
  for (int i = 0; i < 288; ++i) ASSERT_EQ(handed[i], block[i % 48]) << i;
  stream_push(block.data(), 48);  // 48 gathered again
  char line[160];
  // The seven depths are 0 and then six times 4, so the average is 24 / 7 = 3.43, printed as 3.4.
  mixer_stats_line(line, sizeof line);
  // Depths seen before each push: 0, then 3 x 512 + 48..240 frames (4 buffers), then 3 x 512 + 288.
  EXPECT_STREQ(line, "stream: 7 pushes, 0 starved, 0 flushed, depth 0..4 avg 3.4");
}

// A paced run: a pass about every millisecond pushes what the machine made while the voice plays
// 44.1 frames per millisecond. The voice never holds more buffers than it takes, never holds a
// buffer whose bytes change, plays every pushed sample in order, and the stream neither starves
// nor flushes.
TEST_F(XAudioDevice, PacedRunKeepsEveryBufferIntact) {
  ASSERT_EQ(mixer_init(), 0);
  mixer_set_latency_blocks(6);
  ASSERT_EQ(stream_open(44100, 1), 0);
  stream_set_volume(255);
  char line[160];
  std::vector<int16_t> pushed;
  uint64_t made = 0;
  double played_frames = 0;
  // A fixed seed gives the same uneven pacing on every run. The unsigned multiplication below may
  // wrap, which is well defined.
  uint32_t seed = 1;
  for (double t_us = 0; t_us < 5e6;) {
    seed = seed * 1103515245u + 12345u;
    const double step = 1000 + static_cast<double>(seed >> 16 & 0x1FF) - 256;  // 744..1255 us
    t_us += step;
    // Worked out from the total time and not from this step, so the fractions of a frame lost to
    // rounding do not add up over the run.
    const double due_played = t_us * 44100 / 1e6;
    // Plays before this pass pushes, so the cushion has to cover the gap. The cast keeps whole
    // frames: with even 1 ms steps, nine passes play 44 frames and the tenth plays 45. Times 2 for
    // the bytes of a mono sample.
    play(static_cast<size_t>(due_played - played_frames) * 2);
    played_frames = std::floor(due_played);
    const uint64_t due = static_cast<uint64_t>(t_us * 44100 / 1e6);
    std::vector<int16_t> samples(due - made);
    // Each sample carries its position in the whole stream, from 1 to 30000 and then from 1 again.
    // It fits in 16 bits and is never 0, so a lost, repeated or swapped sample shows up in the
    // final comparison.
    for (auto& s : samples) s = static_cast<int16_t>((pushed.size() + (&s - samples.data())) % 30000 + 1);
    // A pass makes at most 56 samples here, so this normally pushes once; the split only keeps a
    // push within 512 frames.
    for (size_t done = 0; done < samples.size(); done += 512) {
      const int n = static_cast<int>(std::min<size_t>(512, samples.size() - done));
      stream_push(samples.data() + done, n);
    }
    pushed.insert(pushed.end(), samples.begin(), samples.end());
    made = due;
  }
  mixer_stats_line(line, sizeof line);
  EXPECT_NE(std::string(line).find(" 0 starved, 0 flushed"), std::string::npos) << line;
  EXPECT_EQ(er.overwritten, 0);
  EXPECT_LE(er.most_queued, 40u);
  // What played: the cushion's silence, then the pushed samples in order.
  const auto first = std::find_if(er.played.begin(), er.played.end(), [](int16_t v) { return v != 0; });
  // Exactly the cushion of six blocks, 3072 zero samples, comes before the first pushed one.
  EXPECT_EQ(first - er.played.begin(), 6 * 512);
  const std::vector<int16_t> tail(first, er.played.end());
  // Five seconds make about 220500 frames and the cushion delays them by 3072, so a shorter tail
  // would mean that the voice stood still for part of the run.
  ASSERT_GT(tail.size(), 200000u);
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), pushed.begin()));
}

// The system's XAudio2: either it plays (the voice takes the buffers) or mixer_init fails with
// one of its logged reasons, and the stream stays shut. Under Wine without an audio driver the
// program runs on without sound.
TEST(XAudioSystem, PlaysOrFailsWithAReason) {
  const auto path = log_path("system.log");
  log_open(path.string().c_str());
  // This test has no fixture, so it selects the system's XAudio2 itself and does not depend on
  // which tests ran before.
  mixer_use_device(nullptr);
  xaudio_use_system(nullptr);
  const int started = mixer_init();
  bool opened = false;
  if (started == 0) {
    opened = stream_open(44100, 1) == 0;
    std::vector<int16_t> tone(512);
    // A quiet sawtooth from 0 to 3960 that repeats every 100 samples, far below the 16-bit limit.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(i % 100 * 40);
    for (int i = 0; i < 8; ++i) stream_push(tone.data(), 512);
  }
  char line[160];
  // Read before mixer_end, while the stream is still open.
  mixer_stats_line(line, sizeof line);
  mixer_end();
  log_close();
  const std::string text = support::read_file(path);
  std::printf("%s", text.c_str());
  if (started == 0) {
    EXPECT_TRUE(opened) << text;
    EXPECT_NE(std::string(line).find("stream: 8 pushes, 0 starved, 0 flushed"), std::string::npos) << line;
    EXPECT_EQ(count_of(text, "[ERROR]"), 0u) << text;
    EXPECT_EQ(count_of(text, "Mixer shut down\n"), 1u) << text;
  } else {
    // The error code after 0x differs between systems, so only the text before it is matched. The
    // sum must be 1: one reason, logged once.
    const size_t reasons = count_of(text, "mixer_init: XAudio2Create failed: 0x") +
                           count_of(text, "mixer_init: XAudio2Create skipped: no default audio output (0x") +
                           count_of(text, "mixer_init: CreateMasteringVoice failed: 0x");
    EXPECT_EQ(reasons, 1u) << text;
    EXPECT_EQ(stream_open(44100, 1), -1);
  }
}

}  // namespace

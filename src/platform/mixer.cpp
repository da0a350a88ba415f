// Audio stream output over a queued audio device.
#include "platform/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/log.h"

namespace {

constexpr int ring_buffers = 16;
constexpr int buffer_bytes = 2048;  // 512 frames of up to two 16-bit channels
constexpr int max_frames = 512;
// The queue is measured in device buffers: SDL pulls period_frames at a time, so a cushion or a
// limit counted in pushes (a run-loop pass makes about 48 frames) would be shorter than one pull.
constexpr int period_frames = 512;
constexpr uint32_t flush_depth = 15;

struct mixer_state {
  const audio_queue_device* wanted = nullptr;
  // Doubles as the test for an initialised mixer. wanted is read only by mixer_init, so choosing
  // another device has no effect on one already running.
  const audio_queue_device* device = nullptr;  // set while initialised
  int master_level = 80;
  float master_gain = 1.0f;
  float stream_gain = 1.0f;
  bool open = false;
  int channels = 1;
  int16_t buffers[ring_buffers][buffer_bytes / 2];
  int slot = 0;
  bool started = false;
  // Counted in device buffers of 512 frames: 3 make 1536 frames, or 32 ms at 48 kHz.
  int latency_blocks = 3;
  // Gathered by stream_push and cleared by mixer_stats_line. min_depth means something only once
  // pushes is above 0.
  uint32_t pushes = 0, starved = 0, flushed = 0, min_depth = 0, max_depth = 0, depth_sum = 0;
};

// The process's one audio stream on its one audio device (a process-wide service).
mixer_state g_mix;

// Going through 32 bits keeps -1 at FFFFFFFF where unsigned long has 64 bits.
unsigned long code(int result) { return static_cast<uint32_t>(result); }

void log_failure(const char* what, int result) { LOG_ERROR_F("%s failed: 0x%08lX", what, code(result)); }

// Both functions must be present, otherwise stream_push scales the samples itself. Needs
// g_mix.device to be set.
bool device_has_volume() { return g_mix.device->master_volume && g_mix.device->stream_volume; }

void apply_stream_volume() {
  if (!g_mix.open || !device_has_volume()) return;
  if (const int r = g_mix.device->stream_volume(g_mix.stream_gain); r != 0) log_failure("SetVolume (stream)", r);
}

int16_t* next_slot() {
  int16_t* b = g_mix.buffers[g_mix.slot];
  g_mix.slot = (g_mix.slot + 1) % ring_buffers;
  return b;
}

// A full period in stereo is 512 * 2 * 2 = 2048 bytes, exactly one ring slot.
uint32_t block_bytes(int frames) { return static_cast<uint32_t>(frames * g_mix.channels * 2); }

// latency_blocks device buffers of silence ahead of the data.
void prime() {
  // Only queues the silence; starting the device is left to stream_push. A failed block is logged
  // and the rest are still tried.
  for (int i = 0; i < g_mix.latency_blocks; ++i) {
    int16_t* b = next_slot();
    std::memset(b, 0, block_bytes(period_frames));
    if (const int r = g_mix.device->submit(b, block_bytes(period_frames)); r != 0)
      log_failure("SubmitSourceBuffer (stream prime)", r);
  }
}

}  // namespace

double volume_curve(double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // Both branches meet at -12 dB for x = 0.05, so there is no jump. The master level of 80 gives
  // 0.75 / 0.95 * 12 - 12, about -2.5 dB or a gain of 0.75. Zero is handled above because the
  // curve itself would end at -80 dB, which is not silence.
  const double db = x <= 0.05 ? (x / 0.05) * (x / 0.05) * 68.0 - 80.0 : (x - 0.05) / 0.95 * 12.0 - 12.0;
  return std::pow(10.0, db / 20.0);
}

void mixer_use_device(const audio_queue_device* device) { g_mix.wanted = device; }

int mixer_init() {
  if (g_mix.device) return 0;
  const audio_queue_device* d = g_mix.wanted ? g_mix.wanted : default_audio_device();
  char name[64] = "?";
  const int opened = d->init(name, sizeof name);
  if (opened != 0 && opened != audio_device_silent) return -1;  // the device said why
  // Stored only after a successful init, so a failed one leaves the mixer uninitialised and can be
  // tried again. It has to come before master_apply, which reads it.
  g_mix.device = d;
  g_mix.master_level = 80;
  master_apply();
  LOG_INFO_F("Mixer init: %s, %d-channel mastering voice, %d channels", name, 2, 20);
  if (opened == audio_device_silent) LOG_WARN_F("no audio device: running silent");
  return 0;
}

void master_apply() {
  // Computed even with no device or no volume control, since stream_push and stream_gain use the
  // stored value.
  g_mix.master_gain = static_cast<float>(volume_curve(g_mix.master_level / 100.0));
  if (!g_mix.device || !device_has_volume()) return;
  if (const int r = g_mix.device->master_volume(g_mix.master_gain); r != 0) log_failure("SetVolume (master)", r);
}

int stream_open(int rate, int channels) {
  if (!g_mix.device) {
    LOG_ERROR_F("stream_open: mixer not initialized");
    return -1;
  }
  // An open stream is kept as it is, even if rate or channels differ; a new format needs
  // stream_close first.
  if (g_mix.open) return 0;
  if (channels != 1 && channels != 2) {
    LOG_ERROR_F("stream_open: %d channels not supported (1 or 2 only)", channels);
    return -1;
  }
  if (rate <= 0) {
    LOG_ERROR_F("stream_open: bad sample rate %d", rate);
    return -1;
  }
  if (const int r = g_mix.device->open(rate, channels); r != 0) {
    LOG_ERROR_F("CreateSourceVoice (stream) failed: 0x%08lX", code(r));
    return -1;
  }
  // Must be set before apply_stream_volume, which does nothing while the stream is closed.
  g_mix.open = true;
  g_mix.channels = channels;
  g_mix.slot = 0;
  g_mix.started = false;
  apply_stream_volume();  // a level set before the voice existed
  LOG_INFO_F("Stream voice open: %d Hz, %d channel(s)", rate, channels);
  return 0;
}

void stream_set_volume(int level) {
  g_mix.stream_gain = static_cast<float>(volume_curve(std::clamp(level, 0, 255) / 255.0));
  if (g_mix.device) apply_stream_volume();
}

void stream_push(const int16_t* samples, int frames) {
  if (!g_mix.open || !samples || frames <= 0) return;
  // A slot holds 512 frames, so frames beyond that in one push are not queued.
  const int n = std::min(frames, max_frames);
  // Taken before this push adds anything, and used for both tests below. A starved push reads 0
  // and so cannot also count as an overflow, even though prime has refilled the queue by then.
  const uint32_t depth = g_mix.device->depth(block_bytes(period_frames));
  if (g_mix.pushes == 0 || depth < g_mix.min_depth) g_mix.min_depth = depth;
  g_mix.max_depth = std::max(g_mix.max_depth, depth);
  g_mix.depth_sum += depth;
  ++g_mix.pushes;
  if (g_mix.started && depth == 0) {
    ++g_mix.starved;
    prime();
  }
  if (depth >= flush_depth) {
    ++g_mix.flushed;
    if (const int r = g_mix.device->flush(); r != 0) log_failure("FlushSourceBuffers (stream overflow)", r);
    // The flush empties the queue, so a new cushion goes in ahead of the samples; otherwise the
    // stream would run dry at once.
    prime();
  }
  if (!g_mix.started) prime();
  int16_t* b = next_slot();
  const int count = n * g_mix.channels;
  // The gains are applied in one place only, by the device or here; doing both would lower the
  // volume twice. When they are applied here, a volume change reaches only samples pushed
  // afterwards.
  if (device_has_volume()) {
    std::memcpy(b, samples, static_cast<size_t>(count) * 2);
  } else {
    const float gain = g_mix.master_gain * g_mix.stream_gain;
    for (int i = 0; i < count; ++i)
      b[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i] * gain, -32768.0f, 32767.0f)));
  }
  if (const int r = g_mix.device->submit(b, block_bytes(n)); r != 0) {
    LOG_ERROR_F("SubmitSourceBuffer (stream) failed: 0x%08lX", code(r));
    return;
  }
  // The device starts after the cushion and the first samples are queued. started is set only on
  // success, so a failed start is tried again by the next push.
  if (!g_mix.started) {
    if (const int r = g_mix.device->start(); r == 0) g_mix.started = true;
    else LOG_ERROR_F("Voice start (stream) failed: 0x%08lX", code(r));
  }
}

void stream_close() {
  if (!g_mix.open) return;
  if (const int r = g_mix.device->stop(); r != 0) log_failure("Stop (stream)", r);
  if (const int r = g_mix.device->flush(); r != 0) log_failure("FlushSourceBuffers (stream)", r);
  g_mix.device->close();
  g_mix.open = false;
  g_mix.started = false;
  LOG_INFO_F("Stream voice closed");
}

void stream_pause() {
  if (!g_mix.open || !g_mix.started) return;
  if (const int r = g_mix.device->stop(); r != 0) log_failure("Stop (stream pause)", r);
  if (const int r = g_mix.device->flush(); r != 0) log_failure("FlushSourceBuffers (stream pause)", r);
  g_mix.started = false;
}

void mixer_end() {
  if (!g_mix.device) return;
  // Closing the stream still calls the device, so it has to happen before end and before the
  // pointer is cleared.
  stream_close();
  g_mix.device->end();
  g_mix.device = nullptr;
  LOG_INFO_F("Mixer shut down");
}

// The upper limit of 8 keeps a freshly primed queue well under the flush depth of 15. A change
// takes effect at the next priming.
void mixer_set_latency_blocks(int blocks) { g_mix.latency_blocks = std::clamp(blocks, 1, 8); }

void mixer_stats_line(char* out, size_t size) {
  std::snprintf(out, size, "stream: %u pushes, %u starved, %u flushed, depth %u..%u avg %.1f", g_mix.pushes,
                g_mix.starved, g_mix.flushed, g_mix.pushes ? g_mix.min_depth : 0u, g_mix.max_depth,
                g_mix.pushes ? static_cast<double>(g_mix.depth_sum) / g_mix.pushes : 0.0);
  // With pushes back at 0, the next push sets min_depth afresh instead of comparing with this
  // zero.
  g_mix.pushes = g_mix.starved = g_mix.flushed = g_mix.min_depth = g_mix.max_depth = g_mix.depth_sum = 0;
}

bool mixer_ready() { return g_mix.device != nullptr; }
bool stream_is_open() { return g_mix.open; }
float stream_gain() { return g_mix.master_gain * g_mix.stream_gain; }

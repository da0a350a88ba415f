// Audio stream output: 16-bit PCM blocks queued on an audio device, with silent priming, a
// refill when the queue runs dry, a flush when it grows past 15 buffers, and statistics. A
// "buffer" is one device period of 512 frames, whatever the size of the pushes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a device's init gives besides 0 (a device that plays) and -1 (no device at all): a
// stand-in that takes the samples in real time and plays nothing (no sound card).
constexpr int audio_device_silent = 1;

// The device underneath the stream: SDL's on Linux, XAudio2 on Windows; tests install a fake.
// Calls that can fail give 0 on success, else an error code the mixer logs as 0x%08lX (an
// HRESULT from XAudio2, -1 from SDL).
struct audio_queue_device {
  // Opens the output; name receives a short description. 0, audio_device_silent, or -1; a
  // device that fails has logged why.
  int (*init)(char* name, size_t size);
  void (*end)();
  int (*open)(int rate, int channels);
  void (*close)();
  // Buffers still queued, for blocks of block_bytes: queued bytes / block_bytes, rounded up.
  uint32_t (*depth)(uint32_t block_bytes);
  // Takes a copy of the data (the mixer reuses its buffer at once).
  int (*submit)(const void* data, uint32_t bytes);
  int (*start)();
  int (*stop)();
  int (*flush)();
  // Linear gains of the whole output and of the stream. A device without them (both null)
  // gets samples with the gains already applied.
  int (*master_volume)(float gain);
  int (*stream_volume)(float gain);
};

// The platform's own device.
const audio_queue_device* default_audio_device();
// Installs the device used by the next mixer_init (null: the platform's own).
void mixer_use_device(const audio_queue_device* device);

int mixer_init();
void master_apply();
int stream_open(int rate, int channels);
// level 0-255 through the volume curve.
void stream_set_volume(int level);
void stream_push(const int16_t* samples, int frames);
void stream_close();
// Silence at once for a pause: the device stops and drops what is queued. The next push starts
// it again as at the start of the stream (silent priming first), so a pause counts as no
// starvation.
void stream_pause();
void mixer_end();
void mixer_set_latency_blocks(int blocks);
// "stream: %u pushes, %u starved, %u flushed, depth %u..%u avg %.1f"; resets the counters.
void mixer_stats_line(char* out, size_t size);

// True when the ALSA card list (the text of /proc/asound/cards) names at least one card.
bool alsa_cards_listed(const std::string& cards_text);
// The SDL audio drivers to try, in SDL's order (available): never the stand-ins (dummy, disk),
// and without a sound card neither ALSA nor sndio (which reaches the card through ALSA), which
// would only print the ALSA library's complaints on the console.
std::vector<std::string> audio_driver_order(const std::vector<std::string>& available, bool sound_card);

// Starts SDL audio on a driver that opens a device: the one SDL_AUDIODRIVER names, else the first
// of audio_driver_order that does. subsystem tells sdl_audio_stop how it was started. False, with
// nothing started, when no driver plays (SDL's stand-ins are not tried).
bool sdl_audio_start(bool& subsystem);
void sdl_audio_stop(bool subsystem);

// Level 0..1 to a linear gain: -80..-12 dB quadratically up to 0.05, then -12..0 dB.
double volume_curve(double x);
bool mixer_ready();
bool stream_is_open();
float stream_gain();  // master x stream gain applied to the samples

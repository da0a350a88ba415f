// Audio stream output over a queued audio device.
#include "platform/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "shell/log.h"

namespace {

constexpr int ring_buffers = 16;
constexpr int buffer_bytes = 2048;  // 512 frames of up to two 16-bit channels
constexpr int max_frames = 512;
// The queue is measured in device buffers: SDL pulls period_frames at a time, so a cushion or a
// limit counted in pushes (a run-loop pass makes about 48 frames) would be shorter than one pull.
constexpr int period_frames = 512;
constexpr uint32_t flush_depth = 15;

// ---- the SDL device: a queue that plays on SDL's audio thread -----------------------------
struct sdl_device_state {
  bool subsystem = false;
  SDL_AudioDeviceID device = 0;
};
sdl_device_state g_sdl;

int sdl_open_probe() {
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = period_frames;
  const SDL_AudioDeviceID d = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (d == 0) return -1;
  SDL_CloseAudioDevice(d);
  return 0;
}

bool sound_card_present() {
  std::ifstream in("/proc/asound/cards");
  std::stringstream text;
  text << in.rdbuf();
  return alsa_cards_listed(text.str());
}

int sdl_init(char* name, size_t size) {
  int result = 0;
  if (!sdl_audio_start(g_sdl.subsystem)) {
    // No sound card: SDL's dummy driver drains the queue in real time, like a device would.
    if (SDL_AudioInit("dummy") != 0 || sdl_open_probe() != 0) {
      SDL_AudioQuit();
      return -1;
    }
    result = audio_device_silent;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  std::snprintf(name, size, "SDL2 audio (%s)", driver ? driver : "?");
  if (driver && (!std::strcmp(driver, "dummy") || !std::strcmp(driver, "disk"))) result = audio_device_silent;
  return result;
}

void sdl_end() {
  sdl_audio_stop(g_sdl.subsystem);
  g_sdl = sdl_device_state{};
}

int sdl_open(int rate, int channels) {
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels);
  want.samples = period_frames;
  g_sdl.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  return g_sdl.device ? 0 : -1;
}

void sdl_close() {
  if (g_sdl.device) SDL_CloseAudioDevice(g_sdl.device);
  g_sdl.device = 0;
}

uint32_t sdl_depth(uint32_t block_bytes) {
  const uint32_t queued = SDL_GetQueuedAudioSize(g_sdl.device);
  return block_bytes ? (queued + block_bytes - 1) / block_bytes : 0;
}

int sdl_submit(const void* data, uint32_t bytes) { return SDL_QueueAudio(g_sdl.device, data, bytes); }
int sdl_start() {
  SDL_PauseAudioDevice(g_sdl.device, 0);
  return 0;
}
int sdl_stop() {
  SDL_PauseAudioDevice(g_sdl.device, 1);
  return 0;
}
int sdl_flush() {
  SDL_ClearQueuedAudio(g_sdl.device);
  return 0;
}

const audio_queue_device sdl_device{sdl_init,   sdl_end,   sdl_open, sdl_close, sdl_depth,
                                    sdl_submit, sdl_start, sdl_stop, sdl_flush};

// ---- the stream ------------------------------------------------------------------------------
struct mixer_state {
  const audio_queue_device* wanted = nullptr;
  const audio_queue_device* device = nullptr;  // set while initialised
  int master_level = 80;
  float master_gain = 1.0f;
  float stream_gain = 1.0f;
  bool open = false;
  int channels = 1;
  int16_t buffers[ring_buffers][buffer_bytes / 2];
  int slot = 0;
  bool started = false;
  int latency_blocks = 3;
  uint32_t pushes = 0, starved = 0, flushed = 0, min_depth = 0, max_depth = 0, depth_sum = 0;
};

mixer_state g_mix;

int16_t* next_slot() {
  int16_t* b = g_mix.buffers[g_mix.slot];
  g_mix.slot = (g_mix.slot + 1) % ring_buffers;
  return b;
}

uint32_t block_bytes(int frames) { return static_cast<uint32_t>(frames * g_mix.channels * 2); }

// latency_blocks device buffers of silence ahead of the data.
void prime() {
  for (int i = 0; i < g_mix.latency_blocks; ++i) {
    int16_t* b = next_slot();
    std::memset(b, 0, block_bytes(period_frames));
    if (g_mix.device->submit(b, block_bytes(period_frames)) != 0)
      LOG_ERROR_F("%s failed: 0x%08lX", "SubmitSourceBuffer (stream prime)", 0xFFFFFFFFul);
  }
}

}  // namespace

double volume_curve(double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  const double db = x <= 0.05 ? (x / 0.05) * (x / 0.05) * 68.0 - 80.0 : (x - 0.05) / 0.95 * 12.0 - 12.0;
  return std::pow(10.0, db / 20.0);
}

bool alsa_cards_listed(const std::string& cards_text) {
  // A card's first line starts with its index: " 0 [PCH            ]: HDA-Intel - ...".
  std::istringstream in(cards_text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && std::isdigit(static_cast<unsigned char>(line[first]))) return true;
  }
  return false;
}

std::vector<std::string> audio_driver_order(const std::vector<std::string>& available, bool sound_card) {
  std::vector<std::string> order;
  for (const std::string& d : available) {
    if (d == "dummy" || d == "disk") continue;
    if (!sound_card && (d == "alsa" || d == "sndio")) continue;
    order.push_back(d);
  }
  return order;
}

void mixer_use_device(const audio_queue_device* device) { g_mix.wanted = device; }

int mixer_init() {
  if (g_mix.device) return 0;
  const audio_queue_device* d = g_mix.wanted ? g_mix.wanted : &sdl_device;
  char name[64] = "?";
  const int opened = d->init(name, sizeof name);
  if (opened != 0 && opened != audio_device_silent) {
    LOG_ERROR_F("CreateMasteringVoice failed: 0x%08lX (%s)", 0xFFFFFFFFul, SDL_GetError());
    return -1;
  }
  g_mix.device = d;
  g_mix.master_level = 80;
  master_apply();
  LOG_INFO_F("Mixer init: %s, %d-channel mastering voice, %d channels", name, 2, 20);
  if (opened == audio_device_silent) LOG_WARN_F("no audio device: running silent");
  return 0;
}

void master_apply() { g_mix.master_gain = static_cast<float>(volume_curve(g_mix.master_level / 100.0)); }

int stream_open(int rate, int channels) {
  if (!g_mix.device) {
    LOG_ERROR_F("stream_open: mixer not initialized");
    return -1;
  }
  if (g_mix.open) return 0;
  if (channels != 1 && channels != 2) {
    LOG_ERROR_F("stream_open: %d channels not supported (1 or 2 only)", channels);
    return -1;
  }
  if (rate <= 0) {
    LOG_ERROR_F("stream_open: bad sample rate %d", rate);
    return -1;
  }
  if (g_mix.device->open(rate, channels) != 0) {
    LOG_ERROR_F("CreateSourceVoice (stream) failed: 0x%08lX", 0xFFFFFFFFul);
    return -1;
  }
  g_mix.open = true;
  g_mix.channels = channels;
  g_mix.slot = 0;
  g_mix.started = false;
  LOG_INFO_F("Stream voice open: %d Hz, %d channel(s)", rate, channels);
  return 0;
}

void stream_set_volume(int level) {
  g_mix.stream_gain = static_cast<float>(volume_curve(std::clamp(level, 0, 255) / 255.0));
}

void stream_push(const int16_t* samples, int frames) {
  if (!g_mix.open || !samples || frames <= 0) return;
  const int n = std::min(frames, max_frames);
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
    if (g_mix.device->flush() != 0)
      LOG_ERROR_F("%s failed: 0x%08lX", "FlushSourceBuffers (stream overflow)", 0xFFFFFFFFul);
    prime();
  }
  if (!g_mix.started) prime();
  int16_t* b = next_slot();
  // The device has no volume of its own: the gains are applied to the samples.
  const float gain = g_mix.master_gain * g_mix.stream_gain;
  const int count = n * g_mix.channels;
  for (int i = 0; i < count; ++i)
    b[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i] * gain, -32768.0f, 32767.0f)));
  if (g_mix.device->submit(b, block_bytes(n)) != 0) {
    LOG_ERROR_F("SubmitSourceBuffer (stream) failed: 0x%08lX", 0xFFFFFFFFul);
    return;
  }
  if (!g_mix.started) {
    if (g_mix.device->start() == 0) g_mix.started = true;
    else LOG_ERROR_F("Voice start (stream) failed: 0x%08lX", 0xFFFFFFFFul);
  }
}

void stream_close() {
  if (!g_mix.open) return;
  if (g_mix.device->stop() != 0) LOG_ERROR_F("%s failed: 0x%08lX", "Stop (stream)", 0xFFFFFFFFul);
  if (g_mix.device->flush() != 0) LOG_ERROR_F("%s failed: 0x%08lX", "FlushSourceBuffers (stream)", 0xFFFFFFFFul);
  g_mix.device->close();
  g_mix.open = false;
  g_mix.started = false;
  LOG_INFO_F("Stream voice closed");
}

void stream_pause() {
  if (!g_mix.open || !g_mix.started) return;
  if (g_mix.device->stop() != 0) LOG_ERROR_F("%s failed: 0x%08lX", "Stop (stream pause)", 0xFFFFFFFFul);
  if (g_mix.device->flush() != 0) LOG_ERROR_F("%s failed: 0x%08lX", "FlushSourceBuffers (stream pause)", 0xFFFFFFFFul);
  g_mix.started = false;
}

void mixer_end() {
  if (!g_mix.device) return;
  stream_close();
  g_mix.device->end();
  g_mix.device = nullptr;
  LOG_INFO_F("Mixer shut down");
}

void mixer_set_latency_blocks(int blocks) { g_mix.latency_blocks = std::clamp(blocks, 1, 8); }

void mixer_stats_line(char* out, size_t size) {
  std::snprintf(out, size, "stream: %u pushes, %u starved, %u flushed, depth %u..%u avg %.1f", g_mix.pushes,
                g_mix.starved, g_mix.flushed, g_mix.pushes ? g_mix.min_depth : 0u, g_mix.max_depth,
                g_mix.pushes ? static_cast<double>(g_mix.depth_sum) / g_mix.pushes : 0.0);
  g_mix.pushes = g_mix.starved = g_mix.flushed = g_mix.min_depth = g_mix.max_depth = g_mix.depth_sum = 0;
}

bool mixer_ready() { return g_mix.device != nullptr; }
bool stream_is_open() { return g_mix.open; }
float stream_gain() { return g_mix.master_gain * g_mix.stream_gain; }

bool sdl_audio_start(bool& subsystem) {
  subsystem = false;
  const char* chosen = std::getenv("SDL_AUDIODRIVER");
  if (chosen && *chosen) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && sdl_open_probe() == 0) {
      subsystem = true;
      return true;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  std::vector<std::string> available;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) available.emplace_back(SDL_GetAudioDriver(i));
  for (const std::string& driver : audio_driver_order(available, sound_card_present())) {
    if (SDL_AudioInit(driver.c_str()) == 0 && sdl_open_probe() == 0) return true;
    SDL_AudioQuit();
  }
  return false;
}

void sdl_audio_stop(bool subsystem) {
  if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  else SDL_AudioQuit();
}

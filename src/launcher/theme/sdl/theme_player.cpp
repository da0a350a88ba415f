// Theme playback: the prepared WAV in an endless loop on an SDL audio device of the launcher's own.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/log.h"
#include "launcher/theme/theme_music.h"
#include "platform/mixer.h"

namespace {

struct theme_player {
  bool audio_started = false;    // SDL audio started by music_start
  bool audio_subsystem = false;  // ... through the subsystem (see sdl_audio_stop)
  SDL_AudioDeviceID device = 0;
  std::vector<int16_t> samples;  // read by the device's callback thread while the device is open
  size_t pos = 0;
  std::atomic<uint64_t> played{0};
};
// The process's one theme loop on its own audio device.
theme_player g_player;

void SDLCALL fill_device(void* userdata, Uint8* stream, int len) {
  auto& p = *static_cast<theme_player*>(userdata);
  const size_t count = static_cast<size_t>(len) / 2;
  theme_loop_fill(p.samples.data(), p.samples.size(), p.pos, reinterpret_cast<int16_t*>(stream), count);
  p.played.fetch_add(count, std::memory_order_relaxed);
}

}  // namespace

void music_start(const char* path) {
  music_stop();
  std::vector<int16_t> samples;
  if (!read_theme_to_play(path, samples)) return;
  // The game's driver choice: no sound card means no ALSA probing and its console complaints.
  if (!sdl_audio_start(g_player.audio_subsystem)) {
    LOG_WARN_F("theme not played: no audio device");
    return;
  }
  g_player.audio_started = true;
  g_player.samples = std::move(samples);
  g_player.pos = 0;
  g_player.played = 0;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 2048;
  want.callback = fill_device;
  want.userdata = &g_player;
  // No changes allowed: SDL converts to whatever the device plays.
  g_player.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!g_player.device) {
    LOG_WARN_F("theme not played: no audio device (%s)", SDL_GetError());
    music_stop();
    return;
  }
  SDL_PauseAudioDevice(g_player.device, 0);
}

void music_stop() {
  if (g_player.device) SDL_CloseAudioDevice(g_player.device);  // returns once the callback is done
  g_player.device = 0;
  if (g_player.audio_started) sdl_audio_stop(g_player.audio_subsystem);
  g_player.audio_started = false;
  g_player.samples = {};
  g_player.pos = 0;
}

bool music_playing() { return g_player.device && SDL_GetAudioDeviceStatus(g_player.device) == SDL_AUDIO_PLAYING; }

uint64_t music_samples_played() { return g_player.played.load(std::memory_order_relaxed); }

// The pulled audio output on an SDL audio device of its own.
#include "platform/pulled_audio.h"

#include <SDL.h>

#include "platform/mixer.h"

namespace {

struct pulled_output {
  bool audio_started = false;    // SDL audio started by pulled_audio_open
  bool audio_subsystem = false;  // ... through the subsystem (see sdl_audio_stop)
  SDL_AudioDeviceID device = 0;
  pulled_audio_fill fill = nullptr;
  void* context = nullptr;
};
// The process's one pulled output.
pulled_output g_pulled;

void SDLCALL fill_device(void* userdata, Uint8* stream, int len) {
  auto& p = *static_cast<pulled_output*>(userdata);
  p.fill(p.context, reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 2);
}

}  // namespace

pulled_audio_start pulled_audio_open(pulled_audio_fill fill, void* context, std::string& why) {
  pulled_audio_close();
  // The game's driver choice: no sound card means no ALSA probing and its console complaints.
  if (!sdl_audio_start(g_pulled.audio_subsystem)) return pulled_audio_start::no_driver;
  g_pulled.audio_started = true;
  g_pulled.fill = fill;
  g_pulled.context = context;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 2048;
  want.callback = fill_device;
  want.userdata = &g_pulled;
  // No changes allowed: SDL converts to whatever the device plays.
  g_pulled.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!g_pulled.device) {
    why = SDL_GetError();
    pulled_audio_close();
    return pulled_audio_start::no_device;
  }
  SDL_PauseAudioDevice(g_pulled.device, 0);
  return pulled_audio_start::playing;
}

void pulled_audio_close() {
  if (g_pulled.device) SDL_CloseAudioDevice(g_pulled.device);  // returns once the callback is done
  g_pulled.device = 0;
  if (g_pulled.audio_started) sdl_audio_stop(g_pulled.audio_subsystem);
  g_pulled.audio_started = false;
}

bool pulled_audio_playing() { return g_pulled.device && SDL_GetAudioDeviceStatus(g_pulled.device) == SDL_AUDIO_PLAYING; }

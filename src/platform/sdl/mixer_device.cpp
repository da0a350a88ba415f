// The audio stream's device on Linux: SDL's audio queue, played on SDL's audio thread.
#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/log.h"
#include "platform/mixer.h"

namespace {

// SDL pulls this many frames at a time; the mixer counts its queue in such buffers.
constexpr int period_frames = 512;

struct sdl_device_state {
  bool subsystem = false;
  SDL_AudioDeviceID device = 0;
};
// SDL's audio device under the process's one stream.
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
      LOG_ERROR_F("CreateMasteringVoice failed: 0x%08lX (%s)", 0xFFFFFFFFul, SDL_GetError());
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

// SDL's queue has no volume: the mixer scales the samples.
const audio_queue_device sdl_device{sdl_init,  sdl_end,  sdl_open,  sdl_close, sdl_depth, sdl_submit,
                                    sdl_start, sdl_stop, sdl_flush, nullptr,   nullptr};

}  // namespace

const audio_queue_device* default_audio_device() { return &sdl_device; }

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

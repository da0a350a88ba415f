// Theme playback: the prepared WAV in an endless loop on the platform's pulled audio output.
#include <atomic>
#include <string>
#include <vector>

#include "base/log.h"
#include "launcher/theme/theme_music.h"
#include "platform/pulled_audio.h"

namespace {

struct theme_player {
  std::vector<int16_t> samples;  // read by the device's thread while the output is open
  size_t pos = 0;
  std::atomic<uint64_t> played{0};
};
// The process's one theme loop.
theme_player g_player;

void fill(void* context, int16_t* out, size_t count) {
  auto& p = *static_cast<theme_player*>(context);
  theme_loop_fill(p.samples.data(), p.samples.size(), p.pos, out, count);
  p.played.fetch_add(count, std::memory_order_relaxed);
}

}  // namespace

void music_start(const char* path) {
  music_stop();
  std::vector<int16_t> samples;
  if (!read_theme_to_play(path, samples)) return;
  g_player.samples = std::move(samples);
  g_player.pos = 0;
  g_player.played = 0;
  std::string why;
  switch (pulled_audio_open(fill, &g_player, why)) {
    case pulled_audio_start::playing: return;
    case pulled_audio_start::no_driver: LOG_WARN_F("theme not played: no audio device"); break;
    case pulled_audio_start::no_device: LOG_WARN_F("theme not played: no audio device (%s)", why.c_str()); break;
  }
  music_stop();
}

void music_stop() {
  pulled_audio_close();  // returns once the device's thread is done with the samples
  g_player.samples = {};
  g_player.pos = 0;
}

bool music_playing() { return pulled_audio_playing(); }

uint64_t music_samples_played() { return g_player.played.load(std::memory_order_relaxed); }

// Theme playback on Windows: the system's simple sound player loops the file asynchronously.
#include <windows.h>
// windows.h first: mmsystem.h uses its types.
#include <mmsystem.h>

#include "base/log.h"
#include "base/win32/win32_text.h"
#include "launcher/theme/theme_music.h"

namespace {

bool g_playing = false;  // the launcher's thread alone starts and stops the theme

}  // namespace

void music_start(const char* path) {
  music_stop();
  // The player would accept other formats and play a default sound for a missing file: the
  // file is checked as on every system first.
  std::vector<int16_t> samples;
  if (!read_theme_to_play(path, samples)) return;
  if (waveOutGetNumDevs() == 0) {
    LOG_WARN_F("theme not played: no audio device");
    return;
  }
  const std::wstring file = system_wide(path);
  if (!PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_LOOP | SND_NODEFAULT)) {
    LOG_WARN_F("theme not played: no audio device (the system's player refused %s)", path);
    return;
  }
  g_playing = true;
}

void music_stop() {
  if (g_playing) PlaySoundW(nullptr, nullptr, 0);
  g_playing = false;
}

bool music_playing() { return g_playing; }

uint64_t music_samples_played() { return 0; }

// The 1983 game's theme, recorded once from the game by a hidden child run and trimmed into a
// loop, and its playback on an audio device of the launcher's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Records <exe dir>logos/theme.wav unless it exists. Returns the theme file's path (set even
// when nothing could be recorded, so playback stays silent).
std::string prepare_music(const char* exe_path);

// The theme in a recording of m samples: from the first sample louder than +-300 to half a
// second after the last one (or the end), followed by 2.5 s of silence. False when less than one
// second lies between the first and the last loud sample.
bool trim_theme(const int16_t* samples, size_t m, std::vector<int16_t>& theme);
// Writes a mono 16-bit 44,100 Hz PCM WAV with the 44-byte header. False when it cannot be written.
bool write_theme_wav(const char* path, const std::vector<int16_t>& samples);

// Plays the file in an endless loop on the launcher's own audio device; silent, with one WARN
// line, when the file is missing, is not a 16-bit mono 44,100 Hz WAV, or no audio device opens.
// On Linux music_start initialises SDL's audio subsystem itself and music_stop closes the device
// and releases the subsystem again (the game started next opens the sound card); on Windows the
// system's PlaySound plays the file asynchronously in a loop and PlaySound(NULL) stops it.
void music_start(const char* path);
void music_stop();
bool music_playing();

// The samples of a 16-bit mono 44,100 Hz PCM WAV file (chunks walked, the data chunk must be
// complete). False, with one log line, for anything else.
bool read_theme_wav(const char* path, std::vector<int16_t>& samples);
// The samples of the theme to play: read_theme_wav, and false with a WARN line for a file
// without samples.
bool read_theme_to_play(const char* path, std::vector<int16_t>& samples);
// Copies count samples of the endless loop over theme[0..n) into out, starting at pos and leaving
// pos after the last one copied (silence when n is 0).
void theme_loop_fill(const int16_t* theme, size_t n, size_t& pos, int16_t* out, size_t count);
// Samples handed to the audio device since the last music_start (always 0 on Windows, where the
// system's player reports no progress).
uint64_t music_samples_played();

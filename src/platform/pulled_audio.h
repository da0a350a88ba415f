// An audio output of its own, beside the game's stream: 44100 Hz mono 16-bit samples pulled by
// the device's thread through a fill function (the launcher's theme loop). SDL's device on Linux
// (sdl/pulled_audio.cpp); the Windows launcher plays its theme through the system's player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Fills count samples at out; runs on the device's thread while the output is open.
using pulled_audio_fill = void (*)(void* context, int16_t* out, size_t count);

enum class pulled_audio_start { playing, no_driver, no_device };

// Opens the output and starts pulling. no_driver: no audio driver plays (nothing started);
// no_device: the driver opened no device, why says the driver's reason (nothing left open).
pulled_audio_start pulled_audio_open(pulled_audio_fill fill, void* context, std::string& why);
// Closes the output; returns once the fill function has returned for the last time.
void pulled_audio_close();
bool pulled_audio_playing();

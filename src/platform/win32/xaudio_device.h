// The audio stream's device on Windows: an XAudio2 2.9 engine with a stereo mastering voice and
// one 16-bit PCM source voice that plays the mixer's queue.
#pragma once

#include <windows.h>
#include <xaudio2.h>

#include "platform/mixer.h"

// Where the engine comes from. The system's loads xaudio2_9.dll from the system folder; tests
// install an engine of their own.
struct xaudio_system {
  // Creates the engine; library receives a module to free at the end, or null.
  HRESULT (*create_engine)(IXAudio2** engine, HMODULE* library);
  // S_OK when the system has a default audio output, else the reason.
  HRESULT (*output_present)();
};

const audio_queue_device* xaudio_device();
// Installs the system used by the next init (null: the real one).
void xaudio_use_system(const xaudio_system* system);

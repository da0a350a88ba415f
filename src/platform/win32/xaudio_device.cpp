// The audio stream's device over XAudio2 2.9.
//
// XAudio2 plays submitted buffers in place, so the device keeps its own copies: a ring of 64
// slots (the voice's own limit of queued buffers). The run loop pushes a few dozen frames at a
// time while the mixer keeps up to fifteen 512-frame buffers ahead, which as single small
// buffers would exceed that limit; small pushes are therefore gathered in the next slot and
// handed over once they hold 256 frames, so the queue never holds more than about 30 buffers.
#include "platform/win32/xaudio_device.h"

#include <mmdeviceapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/log.h"

namespace {

constexpr int slots = XAUDIO2_MAX_QUEUED_BUFFERS;
constexpr uint32_t slot_bytes = 2048;  // 512 frames of two 16-bit channels
constexpr uint32_t handover_frames = 256;
constexpr UINT32 version_10 = 0x0A000012;  // the system version the engine is asked for
// The audio endpoint enumerator's class and interface.
constexpr GUID endpoint_enumerator = {0xbcde0395, 0xe52f, 0x467c, {0x8e, 0x3d, 0xc4, 0x57, 0x92, 0x91, 0x69, 0x2e}};
constexpr GUID endpoint_enumerator_interface = {
    0xa95664d2, 0x9614, 0x4f35, {0xa7, 0x46, 0xde, 0x8d, 0xb6, 0x36, 0x17, 0xe6}};

struct xaudio_state {
  const xaudio_system* system = nullptr;
  bool com_owned = false;
  HMODULE library = nullptr;
  IXAudio2* engine = nullptr;
  IXAudio2MasteringVoice* master = nullptr;
  IXAudio2SourceVoice* voice = nullptr;
  int channels = 1;
  uint64_t handed = 0;    // buffers handed to the voice since it was created
  uint32_t gathered = 0;  // bytes waiting in slot handed % slots
  uint32_t bytes[slots] = {};
  alignas(16) uint8_t data[slots][slot_bytes];
};
// The XAudio2 engine and voices under the process's one stream.
xaudio_state g_xa;

int result(HRESULT hr) { return SUCCEEDED(hr) ? 0 : static_cast<int>(hr); }

void log_init_failure(const char* format, HRESULT hr) {
  plat_log(LOG_ERROR, __FILE__, __LINE__, "mixer_init", format, static_cast<unsigned long>(hr));
}

// ---- the system's engine ---------------------------------------------------------------------
HRESULT last_error() { return HRESULT_FROM_WIN32(GetLastError()); }

template <typename F>
F entry(HMODULE library, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

HRESULT system_create_engine(IXAudio2** engine, HMODULE* library) {
  // From the system folder only: never a DLL of that name beside the program.
  *library = LoadLibraryExW(L"xaudio2_9.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!*library) return last_error();
  using create_versioned = HRESULT(WINAPI*)(IXAudio2**, UINT32, XAUDIO2_PROCESSOR, DWORD);
  using create_plain = HRESULT(WINAPI*)(IXAudio2**, UINT32, XAUDIO2_PROCESSOR);
  if (auto create = entry<create_versioned>(*library, "XAudio2CreateWithVersionInfo"))
    return create(engine, 0, Processor1, version_10);
  if (auto create = entry<create_plain>(*library, "XAudio2Create")) return create(engine, 0, Processor1);
  return last_error();
}

// Wine without an audio driver gives an engine that crashes (a null read) inside
// CreateMasteringVoice, and inside Release when no mastering voice was made, instead of failing.
// So the default output is asked for before the library is loaded; where there is none the
// mastering voice could not play anyway.
HRESULT system_output_present() {
  IMMDeviceEnumerator* devices = nullptr;
  HRESULT hr = CoCreateInstance(endpoint_enumerator, nullptr, CLSCTX_ALL, endpoint_enumerator_interface,
                                reinterpret_cast<void**>(&devices));
  if (FAILED(hr)) return hr;
  IMMDevice* output = nullptr;
  hr = devices->GetDefaultAudioEndpoint(eRender, eConsole, &output);
  if (output) output->Release();
  devices->Release();
  return FAILED(hr) ? hr : (output ? S_OK : E_FAIL);
}

const xaudio_system real_system{system_create_engine, system_output_present};

// ---- COM ---------------------------------------------------------------------------------------
void com_start() {
  g_xa.com_owned = false;
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (hr == S_OK || hr == S_FALSE) g_xa.com_owned = true;
  else if (hr == RPC_E_CHANGED_MODE)
    plat_log(LOG_WARN, __FILE__, __LINE__, "mixer_init",
             "COM already initialized apartment-threaded; continuing without our own reference");
  else log_init_failure("CoInitializeEx failed: 0x%08lX", hr);
}

void com_end() {
  if (g_xa.com_owned) CoUninitialize();
  g_xa.com_owned = false;
}

// ---- engine and voices -------------------------------------------------------------------------
void log_call(const char* what, HRESULT hr) {
  if (FAILED(hr)) LOG_ERROR_F("%s failed: 0x%08lX", what, static_cast<unsigned long>(hr));
}

void release_engine() {
  if (g_xa.master) g_xa.master->DestroyVoice();
  g_xa.master = nullptr;
  if (g_xa.engine) g_xa.engine->Release();
  g_xa.engine = nullptr;
  if (g_xa.library) FreeLibrary(g_xa.library);
  g_xa.library = nullptr;
  com_end();
}

int xa_init(char* name, size_t size) {
  const xaudio_system* sys = g_xa.system ? g_xa.system : &real_system;
  com_start();
  HRESULT hr = sys->output_present();
  if (FAILED(hr)) {
    log_init_failure("XAudio2Create skipped: no default audio output (0x%08lX)", hr);
    com_end();
    return -1;
  }
  hr = sys->create_engine(&g_xa.engine, &g_xa.library);
  if (FAILED(hr) || !g_xa.engine) {
    log_init_failure("XAudio2Create failed: 0x%08lX", FAILED(hr) ? hr : E_POINTER);
    g_xa.engine = nullptr;
    release_engine();
    return -1;
  }
  hr = g_xa.engine->CreateMasteringVoice(&g_xa.master, 2, XAUDIO2_DEFAULT_SAMPLERATE, 0, nullptr, nullptr,
                                         AudioCategory_GameEffects);
  if (FAILED(hr) || !g_xa.master) {
    log_init_failure("CreateMasteringVoice failed: 0x%08lX", FAILED(hr) ? hr : E_POINTER);
    g_xa.master = nullptr;
    release_engine();
    return -1;
  }
  std::snprintf(name, size, "XAudio2 2.9");
  return 0;
}

void destroy_voice() {
  if (!g_xa.voice) return;
  log_call("Stop (destroying voice)", g_xa.voice->Stop(0));
  log_call("FlushSourceBuffers (destroying voice)", g_xa.voice->FlushSourceBuffers());
  g_xa.voice->DestroyVoice();  // returns when the voice's threads are done with our buffers
  g_xa.voice = nullptr;
}

void xa_end() {
  destroy_voice();
  release_engine();
}

int xa_open(int rate, int channels) {
  if (!g_xa.engine) return result(XAUDIO2_E_INVALID_CALL);
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(channels * 2);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  IXAudio2SourceVoice* voice = nullptr;
  const HRESULT hr = g_xa.engine->CreateSourceVoice(&voice, &format, 0, 1.0f, nullptr, nullptr, nullptr);
  if (FAILED(hr) || !voice) return result(FAILED(hr) ? hr : E_POINTER);
  g_xa.voice = voice;
  g_xa.channels = channels;
  g_xa.handed = 0;
  g_xa.gathered = 0;
  return 0;
}

void xa_close() { destroy_voice(); }

uint32_t voice_queued() {
  XAUDIO2_VOICE_STATE state{};
  g_xa.voice->GetState(&state, XAUDIO2_VOICE_NOSAMPLESPLAYED);
  return static_cast<uint32_t>(std::min<uint64_t>({state.BuffersQueued, slots, g_xa.handed}));
}

// The bytes of the buffers the voice still holds (the newest ones) and of the gathered ones.
uint32_t xa_depth(uint32_t block_bytes) {
  if (!g_xa.voice || block_bytes == 0) return 0;
  uint32_t queued = g_xa.gathered;
  const uint32_t held = voice_queued();
  for (uint32_t i = 1; i <= held; ++i) queued += g_xa.bytes[(g_xa.handed - i) % slots];
  return (queued + block_bytes - 1) / block_bytes;
}

HRESULT hand_over() {
  const int slot = static_cast<int>(g_xa.handed % slots);
  XAUDIO2_BUFFER buffer{};
  buffer.AudioBytes = g_xa.gathered;
  buffer.pAudioData = g_xa.data[slot];
  const HRESULT hr = g_xa.voice->SubmitSourceBuffer(&buffer, nullptr);
  if (SUCCEEDED(hr)) {
    g_xa.bytes[slot] = g_xa.gathered;
    ++g_xa.handed;
  }
  g_xa.gathered = 0;
  return hr;
}

int xa_submit(const void* data, uint32_t bytes) {
  if (!g_xa.voice) return result(XAUDIO2_E_INVALID_CALL);
  if (bytes > slot_bytes) return result(E_INVALIDARG);
  if (g_xa.gathered + bytes > slot_bytes)
    if (const HRESULT hr = hand_over(); FAILED(hr)) return result(hr);
  // A slot the voice still reads is never written: with all slots queued the data is refused.
  if (g_xa.gathered == 0 && voice_queued() >= slots) return result(XAUDIO2_E_INVALID_CALL);
  std::memcpy(g_xa.data[g_xa.handed % slots] + g_xa.gathered, data, bytes);
  g_xa.gathered += bytes;
  if (g_xa.gathered >= handover_frames * 2 * static_cast<uint32_t>(g_xa.channels)) return result(hand_over());
  return 0;
}

int xa_start() { return g_xa.voice ? result(g_xa.voice->Start(0, XAUDIO2_COMMIT_NOW)) : 0; }
int xa_stop() { return g_xa.voice ? result(g_xa.voice->Stop(0, XAUDIO2_COMMIT_NOW)) : 0; }

int xa_flush() {
  g_xa.gathered = 0;
  return g_xa.voice ? result(g_xa.voice->FlushSourceBuffers()) : 0;
}

int xa_master_volume(float gain) { return g_xa.master ? result(g_xa.master->SetVolume(gain, XAUDIO2_COMMIT_NOW)) : 0; }
int xa_stream_volume(float gain) { return g_xa.voice ? result(g_xa.voice->SetVolume(gain, XAUDIO2_COMMIT_NOW)) : 0; }

const audio_queue_device device{xa_init,  xa_end,  xa_open,  xa_close,         xa_depth,        xa_submit,
                                xa_start, xa_stop, xa_flush, xa_master_volume, xa_stream_volume};

}  // namespace

const audio_queue_device* xaudio_device() { return &device; }
const audio_queue_device* default_audio_device() { return &device; }
void xaudio_use_system(const xaudio_system* system) { g_xa.system = system; }

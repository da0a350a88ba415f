// Audio statistics, WAV capture and the push to the stream.
#include "shell/audio_out.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shell/log.h"
#include "shell/options.h"
#include "shell/platform.h"

namespace {

struct audio_out_state {
  uint32_t frames = 0;   // samples handed over in total
  int32_t peak = 0;      // largest absolute sample (-32768 counts as 32768)
  uint32_t clipped = 0;  // samples whose absolute value is 32767 or more
  std::FILE* wav = nullptr;
  uint32_t wav_frames = 0;  // frames in the file; stops growing at the RIFF size limit
  bool active = false;      // the output stream is open
};

audio_out_state g_audio;

// The RIFF sizes are 32-bit: 2 x frames + 36 must fit, so recording stops one block short.
constexpr uint32_t wav_frame_limit = (0xFFFFFFFFu - 36u) / 2u;

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void write_header(std::FILE* f, uint32_t frames) {
  uint8_t h[44];
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, 2 * frames + 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, 1);
  put32(h + 24, 44100);
  put32(h + 28, 88200);
  put16(h + 32, 2);
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, 2 * frames);
  std::fseek(f, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, f);
}

}  // namespace

int wav_open(const char* path) {
  if (g_audio.wav) std::fclose(g_audio.wav);
  g_audio.wav = std::fopen(path, "wb");
  g_audio.wav_frames = 0;
  if (!g_audio.wav) return 1;
  write_header(g_audio.wav, 0);
  return 0;
}

void wav_complete() {
  if (!g_audio.wav) return;
  write_header(g_audio.wav, g_audio.wav_frames);
  std::fclose(g_audio.wav);
  g_audio.wav = nullptr;
}

audio_totals audio_out_totals() { return {g_audio.frames, g_audio.peak, g_audio.clipped}; }

int plat_audio_open(int rate) {
  if (g_options.turbo || plat_volume() <= 0) return -1;
  if (plat_stream_open(rate) != 0) {
    LOG_ERROR_F("audio: stream_open(%d Hz mono) failed; no sound", rate);
    return -1;
  }
  g_audio.active = true;
  return 0;
}

void plat_audio_push(const int16_t* samples, int n) {
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) {
    const int32_t a = samples[i] < 0 ? -static_cast<int32_t>(samples[i]) : samples[i];
    g_audio.peak = std::max(g_audio.peak, a);
    if (a >= 32767) ++g_audio.clipped;
  }
  if (g_audio.wav) {
    const uint32_t room = wav_frame_limit - g_audio.wav_frames;
    const uint32_t take = std::min<uint32_t>(room, static_cast<uint32_t>(n));
    uint8_t bytes[2 * 512];
    for (uint32_t done = 0; done < take;) {
      const uint32_t part = std::min<uint32_t>(512, take - done);
      for (uint32_t i = 0; i < part; ++i) put16(bytes + 2 * i, static_cast<uint16_t>(samples[done + i]));
      std::fwrite(bytes, 2, part, g_audio.wav);  // a failing write is ignored
      done += part;
    }
    g_audio.wav_frames += take;
  }
  g_audio.frames += static_cast<uint32_t>(n);
  if (g_audio.active) {
    for (int done = 0; done < n; done += 512) plat_stream_push(samples + done, std::min(512, n - done));
  }
}

void plat_audio_close() {
  if (!g_audio.active) return;
  plat_stream_close();
  g_audio.active = false;
}

// WAV recording: header at open, samples as they come, header completed at close.
#include "shell/wav_capture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

bool write_header_at_start(std::FILE* f, uint32_t frames) {
  uint8_t h[44];
  wav_header(h, frames);
  return std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, f) == sizeof h && std::fflush(f) == 0;
}

}  // namespace

void wav_header(uint8_t out[44], uint32_t frames) {
  std::memcpy(out, "RIFF", 4);
  put32(out + 4, 2 * frames + 36);
  std::memcpy(out + 8, "WAVEfmt ", 8);
  put32(out + 16, 16);     // format chunk size
  put16(out + 20, 1);      // PCM
  put16(out + 22, 1);      // one channel
  put32(out + 24, 44100);  // samples per second
  put32(out + 28, 88200);  // bytes per second
  put16(out + 32, 2);      // block align
  put16(out + 34, 16);     // bits per sample
  std::memcpy(out + 36, "data", 4);
  put32(out + 40, 2 * frames);
}

void wav_capture_init(wav_capture& w) {
  w.file = nullptr;
  w.frames = 0;
  w.frame_limit = wav_max_frames;
  w.stopped = false;
  w.error = 0;
}

int wav_capture_open(wav_capture& w, const char* path) {
  if (w.file != nullptr) wav_capture_close(w);
  w.frames = 0;
  w.stopped = false;
  w.error = 0;
  if (w.frame_limit == 0 || w.frame_limit > wav_max_frames) w.frame_limit = wav_max_frames;
  if (path == nullptr || path[0] == '\0') return 1;
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return 1;
  // Flushed at once, so even a run that never closes the file leaves a readable header.
  if (!write_header_at_start(f, 0)) {
    std::fclose(f);
    return 1;
  }
  w.file = f;
  return 0;
}

wav_status wav_capture_append(wav_capture& w, const int16_t* samples, int count) {
  if (w.file == nullptr || w.stopped || samples == nullptr || count <= 0) return wav_status::ok;
  const uint32_t room = w.frame_limit - w.frames;
  const uint32_t take = std::min(room, static_cast<uint32_t>(count));
  uint8_t bytes[2 * 512];
  for (uint32_t done = 0; done < take;) {
    const uint32_t part = std::min<uint32_t>(512, take - done);
    for (uint32_t i = 0; i < part; ++i) put16(bytes + 2 * i, static_cast<uint16_t>(samples[done + i]));
    const size_t written = std::fwrite(bytes, 1, 2 * part, w.file);
    w.frames += static_cast<uint32_t>(written / 2);
    if (written != 2 * part) {
      w.error = errno;
      w.stopped = true;
      return wav_status::write_failed;
    }
    done += part;
  }
  if (take < static_cast<uint32_t>(count)) {
    w.stopped = true;
    return wav_status::limit_reached;
  }
  return wav_status::ok;
}

int wav_capture_close(wav_capture& w) {
  if (w.file == nullptr) return 0;
  // A short write may have left an odd byte behind the last whole frame; the header counts
  // whole frames only, which every reader honours.
  bool ok = std::fflush(w.file) == 0;
  ok = write_header_at_start(w.file, w.frames) && ok;
  ok = std::fclose(w.file) == 0 && ok;
  w.file = nullptr;
  return ok ? 0 : 1;
}

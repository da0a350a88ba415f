// The shell's audio output: statistics, WAV recording and stream hand-off of every mixed block,
// over the shared output record of the audio assembly.
#include "shell/audio_out.h"

#include "shell/audio_output.h"
#include "shell/log.h"
#include "shell/options.h"
#include "shell/platform.h"

namespace {

// Keeps one output record and routes the platform's audio calls to it. plat_audio_open marks the
// record active only once the stream has opened, plat_audio_push hands over each block, and
// plat_audio_close ends the stream. The WAV recording is opened and completed by separate calls,
// so its lifetime does not follow the stream's.
audio_output g_audio = [] {
  audio_output o;
  audio_output_init(o);
  return o;
}();

void stream_push(void*, const int16_t* samples, int count) { plat_stream_push(samples, count); }

void wav_note(void*, wav_status status) {
  if (status == wav_status::limit_reached)
    LOG_WARN_F("wav: the file is full (%u frames); recording ended", static_cast<unsigned>(g_audio.wav.frames));
  else if (status == wav_status::write_failed)
    LOG_ERROR_F("wav: a write failed; recording ended after %u frames", static_cast<unsigned>(g_audio.wav.frames));
}

}  // namespace

int wav_open(const char* path) {
  wav_capture_close(g_audio.wav);
  return wav_capture_open(g_audio.wav, path);
}

void wav_complete() { wav_capture_close(g_audio.wav); }

audio_totals audio_out_totals() {
  const audio_stats& s = g_audio.stats;
  return {s.frames, s.peak, s.clipped};
}

int plat_audio_open(int rate) {
  // Turbo mode and volume 0 return -1 without a log line; only a failed stream is logged.
  if (g_options.turbo || plat_volume() <= 0) return -1;
  if (plat_stream_open(rate) != 0) {
    LOG_ERROR_F("audio: stream_open(%d Hz mono) failed; no sound", rate);
    return -1;
  }
  g_audio.stream_push = stream_push;
  g_audio.wav_note = wav_note;
  g_audio.active = true;
  return 0;
}

void plat_audio_push(const int16_t* samples, int n) {
  g_audio.wav_note = wav_note;
  audio_output_push(g_audio, samples, n);
}

void plat_audio_close() {
  // Keeps a close after a refused open, or a second close, away from the stream.
  if (!g_audio.active) return;
  plat_stream_close();
  g_audio.active = false;
}

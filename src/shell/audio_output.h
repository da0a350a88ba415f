// The shell's audio output, the stage between a machine's audio assembly and the platform's
// stream: every mixed block is counted for the exit report, recorded when a WAV file is open,
// and handed to the output stream while it is open (in pieces of at most 512 samples).
//
// The record and its free functions work on any instance (tests make their own). The program's
// one instance stands behind the platform interface's plat_audio_open/push/close/overruns
// (shell/platform.h) and the audio_output_* functions at the end of this header. Part of the
// platform interface: every platform links its one implementation (platform/audio_output.cpp).
#pragma once

#include <cstdint>

#include "shell/report.h"
#include "shell/wav_capture.h"

constexpr int audio_stream_piece = 512;
constexpr int audio_max_sound_chips = 4;

struct audio_output {
  audio_totals stats;  // totals for the exit report
  wav_capture wav;
  bool active;  // the output stream is open
  // Stream hand-off while active, at most audio_stream_piece samples a call.
  void (*stream_push)(const int16_t* samples, int count);
  // Samples each sound chip (POKEY) of the machine dropped from its full ring because mixing
  // fell behind: the latest totals the machine reported, for chip_count chips.
  uint64_t chip_overruns[audio_max_sound_chips];
  int chip_count;
};

// Zero totals, no WAV file, no stream.
void audio_output_init(audio_output& o);

// Adds samples to the totals: frames, peak magnitude, samples at or beyond +-32767.
void audio_stats_add(audio_totals& st, const int16_t* samples, int count);

// Keeps the latest overrun totals of up to audio_max_sound_chips chips.
void audio_output_note_overruns(audio_output& o, const uint64_t* per_chip, int count);

// Statistics, WAV, stream, in that order. Null samples or count <= 0 do nothing. Returns the
// WAV status: not ok once, on the call that ended the recording early.
wav_status audio_output_push(audio_output& o, const int16_t* samples, int count);

// ---- the program's output -----------------------------------------------------------------
// Creates (or truncates) the --wav file and writes a header for 0 frames. Call it once the log
// is open: a file that cannot be created logs an ERROR line with the path and the system's
// reason, and nothing is recorded. 0 when recording.
int audio_output_wav_open(const char* path);
// Rewrites the header with the frames written and closes the file; nothing without one. A
// failure is logged.
void audio_output_wav_complete();
// The exit report's audio totals.
audio_totals audio_output_totals();
// Logs the totals and the sound chips' overruns as one INFO line ("audio: ...").
void audio_output_log_totals();

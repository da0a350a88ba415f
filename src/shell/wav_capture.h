// WAV recording of the output stream: 44100 Hz, mono, 16-bit PCM behind the canonical 44-byte
// header. The header is written (for 0 frames) when the file is opened and completed with the
// real frame count when it is closed.
//
// RIFF sizes are 32-bit: 2 x frames + 36 must fit, so a recording holds at most 2147483629
// frames (about 13.5 hours at 44100 Hz). Samples beyond that are not written; the file stays
// valid and ends there. A write that fails also ends the recording; the file keeps what was
// written before, and the header counts exactly that.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr uint32_t wav_max_frames = (0xFFFFFFFFu - 36u) / 2u;

struct wav_capture {
  std::FILE* file;       // null when not recording
  uint32_t frames;       // frames in the file
  uint32_t frame_limit;  // frames the file may hold (wav_max_frames; lower in tests)
  bool stopped;          // the limit was reached or a write failed: nothing more is written
  int error;             // errno of the write that failed, 0 while none has
};

enum class wav_status {
  ok,             // samples written (or not recording)
  limit_reached,  // the file is full: this call wrote what fitted, later calls write nothing
  write_failed,   // a write failed: recording ended with this call
};

// Nothing open.
void wav_capture_init(wav_capture& w);

// Creates or truncates `path` and writes a header for 0 frames. Returns 0 when recording; 1
// when the file cannot be created or written (then nothing is recorded and nothing is open).
int wav_capture_open(wav_capture& w, const char* path);

// Appends samples as 16-bit little-endian. The status says when recording ended with this call
// (reported once; the caller may log it).
wav_status wav_capture_append(wav_capture& w, const int16_t* samples, int count);

// Rewrites the header with the frames in the file and closes it. Returns 0 when done or when
// nothing was open, 1 when the header or the close failed.
int wav_capture_close(wav_capture& w);

// The 44-byte header for `frames` frames.
void wav_header(uint8_t out[44], uint32_t frames);

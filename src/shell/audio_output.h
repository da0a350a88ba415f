// The output side shared by both machines: every mixed block is counted for the exit report,
// recorded when a WAV file is open, and handed to the output stream while it is open (in
// pieces of at most 512 samples).
#pragma once

#include <cstdint>

#include "shell/wav_capture.h"

// Totals for the exit report ("audio_frames", "audio_peak", "audio_clipped").
struct audio_stats {
    uint64_t frames;    // samples handed over in total
    int32_t peak;       // largest absolute sample value (-32768 counts as 32768)
    uint64_t clipped;   // samples whose absolute value is 32767 or more
};

struct audio_output {
    audio_stats stats;
    wav_capture wav;
    bool active;        // the output stream is open
    void (*stream_push)(void* context, const int16_t* samples, int count);   // at most 512
    // Told once when the WAV recording ends early (file full or a failed write); may be null.
    void (*wav_note)(void* context, wav_status status);
    void* context;      // passed to both callbacks
};

constexpr int audio_stream_piece = 512;

// Zero totals, no WAV file, no stream.
void audio_output_init(audio_output& o);

// Adds samples to the totals.
void audio_stats_add(audio_stats& st, const int16_t* samples, int count);

// Statistics, WAV, stream, in that order. Null samples or count <= 0 do nothing.
void audio_output_push(audio_output& o, const int16_t* samples, int count);

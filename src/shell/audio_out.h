// The shell's side of the machine audio: statistics of every pushed sample, the WAV recording
// requested on the command line, and the hand-off to the output stream.
#pragma once

#include <cstdint>

#include "shell/report.h"

// Creates (or truncates) the WAV file and writes a header for 0 frames. A file that cannot be
// created means no recording and no message. Returns 0 when recording.
int wav_open(const char* path);
// Rewrites the header with the frames pushed so far and closes the file; nothing without one.
void wav_complete();

audio_totals audio_out_totals();

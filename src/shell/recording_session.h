// A recording or a playback in the run loop. Recording: the machine takes the live controls once
// per pass through the session, which keeps them with the game's checksum of every 60th pass,
// and the file is written (atomically) when the recording stops. Playback: the controls come from
// the file, live input is ignored, each checksum is compared and the first pass that differs ends
// the run.
#pragma once

#include <cstdint>
#include <string>

#include "shell/machine_api.h"
#include "shell/recording_file.h"

enum class recording_mode { off, recording, playback };

struct recording_session {
  recording_mode mode = recording_mode::off;
  std::string path;
  recording rec;
  pass_input hooks{};
  size_t next_checksum = 0;  // playback: the recorded checksum to compare next
  uint32_t checked = 0;      // playback: checksums found equal
  uint32_t differs_at = 0;   // playback: the first pass whose checksum differs, 0 while none
  uint8_t nvram[256];        // the NOVRAM's stored copy the machine starts with (config.nvram)
};

// --playback, before the platform starts: reads the file and puts its settings in force
// (revision, DIP switches, wide-screen, NVRAM). False with why.
bool playback_prepare(recording_session& s, const char* path, std::string& why);

// --record, before the machine starts: the NVRAM the machine is to start with, read once here so
// that the recording holds what the machine reads.
void recording_prepare(recording_session& s, const char* path);

// After the machine's start (and a --state load): a recording begins at the machine's pass now,
// with an embedded state when that is not 0; a playback checks the ROM set, loads its embedded
// state and takes over the controls. False with why; nothing is taken over then.
bool recording_begin(recording_session& s, const machine_api& m, std::string& why);
bool playback_begin(recording_session& s, const machine_api& m, std::string& why);

// Ends a recording: the final statistics, the file written, live input again. False with why.
bool recording_end(recording_session& s, const machine_api& m, std::string& why);

// "<folder>inp/<game>NNNN.inp" with the first number not taken (1-9999), or "" when all are.
std::string next_recording_path(const char* folder, const char* game);

// A playback has reached the recording's end or found a difference: the run is to end.
bool playback_over(const recording_session& s, const machine_stats& now);

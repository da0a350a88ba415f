// Recording files: a run's inputs, not its pictures. The header names the game, the ROM set (each
// image's size and CRC-32) and the settings that change the game (revision, DIP switches,
// wide-screen), and holds the NVRAM at the start and, for a recording that starts from a save
// state, that state's file. Then come the control snapshots of the passes, stored as changes, a
// checksum of the game every checksum_period passes and, at the end, the final pass and
// statistics; a CRC-32 of every byte before it closes the file.
//
// Layout, little-endian: "CVINPUT\x1A", u32 version, 8 bytes game, i32 revision, u8 dsw0, u8 dsw1,
// u8 wide-screen, u32 first pass (the pass the recording starts after), u32 image count and a
// (u32 size, u32 CRC-32) pair per image, 256 bytes NVRAM, u32 state length and the state; then
// records: 1 controls (u32 pass, u16 mask of the changed bytes of control_state, one byte per set
// bit), 2 checksum (u32 pass, u32 value), 3 end (u32 pass, the statistics as twelve u64); u32
// CRC-32.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/machine_api.h"
#include "shell/platform.h"

constexpr uint32_t recording_format_version = 1;

struct recording {
  std::string game;
  int32_t revision = 2;
  uint8_t dsw0 = 0, dsw1 = 0;
  bool widescreen = false;
  uint32_t first_pass = 0;
  std::vector<uint32_t> sizes, crcs;  // the ROM set
  uint8_t nvram[256] = {};
  std::vector<uint8_t> state;  // a save state's file bytes, or empty: from power-on

  std::vector<control_state> controls;  // passes first_pass + 1, first_pass + 2, ...
  struct checksum {
    uint32_t pass, value;
  };
  std::vector<checksum> checksums;
  bool ended = false;  // the end record was read (or written)
  uint32_t final_pass = 0;
  machine_stats final_stats{};
};

std::vector<uint8_t> encode_recording(const recording& r);
// False with why ("not a recording", "damaged: ...", "written by a newer program ...").
bool decode_recording(const std::vector<uint8_t>& file, recording& r, std::string& why);

// What differs between a recording's ROM set and settings and the ones of this run, or "".
std::string recording_mismatch(const recording& r, const char* game, const std::vector<uint32_t>& sizes,
                               const std::vector<uint32_t>& crcs);

// Save-state files: a machine's state (machine_api::save_state) wrapped with a header and a
// checksum, written atomically, and read back only when whole, of this format or an older one,
// and of the game that reads it.
//
// Layout, little-endian: the 8 bytes "CVSTATE\x1A", u32 format version, 8 bytes game name
// (zero-padded), u32 pass and u64 time (seconds since 1970) it was saved at, u32 machine-state
// length, the machine state, u32 CRC-32 of every byte before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t state_format_version = 1;
constexpr size_t state_header_size = 8 + 4 + 8 + 4 + 8 + 4;
constexpr size_t state_length_at = 32;  // where the machine-state length is
constexpr uint32_t state_largest_body = 16u << 20;  // far above any machine's state

// What the header tells about a state besides its game.
struct state_info {
  uint32_t pass = 0;       // the machine's pass count when it was saved
  int64_t saved_time = 0;  // seconds since 1970
};

// The file's bytes around a machine state.
std::vector<uint8_t> encode_state_file(const char* game, const state_info& info,
                                       const std::vector<uint8_t>& machine_state);

// The machine state inside a file's bytes, or false with why ("damaged: ...", "saved from the
// game ...", "written by a newer program ..."). info (may be null) receives the header's.
bool decode_state_file(const std::vector<uint8_t>& file, const char* game, std::vector<uint8_t>& machine_state,
                       std::string& why, state_info* info = nullptr);

// Writes the file through a temporary file beside it, then renames it into place, so a failed
// write leaves an older file as it was. Creates the folder when missing. False with why.
bool write_state_file(const char* path, const char* game, const state_info& info,
                      const std::vector<uint8_t>& machine_state, std::string& why);

// Reads and decodes a file. False with why (a file that cannot be read, or decode's reasons).
bool read_state_file(const char* path, const char* game, std::vector<uint8_t>& machine_state, std::string& why,
                     state_info* info = nullptr);

// "<folder>sta/<game>-<slot>.sta": the file of a slot (1-9; the quick slot is 1).
std::string state_slot_path(const char* folder, const char* game, int slot);

// ROM set of the sequel board: the identification table (which archive member goes where, by
// size and CRC-32, never by name) and the loader that fills the board's images from drv.zip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct drv_images {
  uint8_t main[0x10000];     // main CPU view; zero-filled before loading
  uint8_t alt_low[0x2000];   // alternate 0x6000-0x7FFF
  uint8_t alt_high[0x6000];  // alternate 0xA000-0xFFFF
  uint8_t bank[0x8000];      // four 8 KiB banks
  uint8_t sound[0x10000];    // sound CPU view
  uint8_t avgprom[0x100];
  uint8_t mathbox[0x1000];
};

enum class drv_dest : uint8_t { main, alt_low, alt_high, bank, sound, avgprom, mathbox };

struct drv_chunk_dest {
  drv_dest dest;
  uint32_t offset;
};

// One ROM file: cut into size / chunk consecutive chunks, chunk i going to dests[i].
struct drv_rom_row {
  std::string name;  // used in messages only
  uint32_t size = 0, chunk = 0;
  std::vector<drv_chunk_dest> dests;
  std::vector<uint32_t> crcs;  // accepted CRC-32 values
};

struct drv_rom_table {
  std::vector<drv_rom_row> rows;  // in search order
};

// Parses the table text: "" or "line N: ..." for the first bad line; on failure the table is
// left empty. One row per line, '#' starts a comment, blank lines are ignored:
//   NAME SIZE CHUNK DEST:OFFSET[,DEST:OFFSET...] CRC32 [CRC32...]
// NAME has no blanks; SIZE and CHUNK are decimal, SIZE a multiple of CHUNK with one destination
// per chunk; DEST is main, alt_low, alt_high, bank, sound, avgprom or mathbox, OFFSET hex digits
// (no 0x); each chunk lies inside its image and no two chunks of the table overlap; each CRC32 is
// eight hex digits. A table without rows is refused (the board has no other way to find its ROMs).
std::string parse_drv_rom_table(const char* text, drv_rom_table& table);

// The table in force: <romdir>/drv-romset.txt when that file exists (a parse error names the file), else builtin_text.
int choose_drv_rom_table(const char* builtin_text, const char* romdir, drv_rom_table& table, char* error,
                         size_t error_size);

// Loads <romdir>/drv.zip by the table into images (all zero-filled first). 0, or 1 with the board's failure text.
// On failure images is left zero-filled (never partly loaded).
int load_drv_rom_set(const drv_rom_table& table, const char* romdir, drv_images& images, char* error,
                     size_t error_size);

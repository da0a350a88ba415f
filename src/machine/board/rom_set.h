// ROM set loading: the five images of the 1983 board from a ZIP archive whose members are
// identified by size and CRC-32 (never by name), or from five loose image files; the revision
// bytes; the wide-screen patch table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct rom_images {
  uint8_t main[0x10000];    // indexed by main CPU address, fill 0xFF
  uint8_t bank1[0x2000];    // second bank of 0x6000-0x7FFF, fill 0x00
  uint8_t sound[0x10000];   // indexed by sound CPU address, fill 0xFF
  uint8_t mathbox[0x1000];  // mathbox PROM, fill 0x00
  uint8_t avgprom[0x100];   // vector generator state PROM, fill 0x00
  int revision = 2;         // revision of the loaded set
};

// One member of the archive table. Destinations: where the member's bytes go.
enum class rom_dest { main_banked, main, sound, mathbox, avgprom };

struct rom_member {
  uint32_t size;
  rom_dest dest;
  uint32_t offset;             // address or PROM offset of the destination
  std::vector<uint32_t> crcs;  // accepted CRC-32 values; for the banked member, [rev2, rev1]
};

struct rom_id_table {
  std::vector<rom_member> members;  // in search order
};

// Parses the identification table text (format in README.md). Empty string on success, else
// "line N: ..." for the first bad line: numbers that are not plain digits of their base or do
// not fit 32 bits, and members that do not fit inside their destination image.
std::string parse_rom_id_table(const char* text, rom_id_table& table);

// The table in force: <romdir>/corvane-romset.txt when that file exists (a parse error names the
// file and line), else builtin_text, whose emptiness means no archive rows (loose files only).
// 0, or 1 with the failure in error.
int choose_corvane_rom_table(const char* builtin_text, const char* romdir, rom_id_table& table, char* error,
                             size_t error_size);

// Fills images from romdir: corvane.zip when it opens as an archive, else the loose files.
// rev is the revision asked for (1 or 2). 0 on success; 1 with the message in error (also,
// before anything is written, for a table member that does not fit its destination, and for an
// archive whose table's rows leave a part of the images the board runs from unloaded: main
// 3000-3FFF and 6000-FFFF, the second bank, sound 4000-7FFF, the mathbox and state PROMs; the
// message names the first such part). Each row's bytes go only where that row places them. A
// missing set's message says which folder was searched and where the free demo sets are.
//
// notes, when given, receives one line for each thing that went wrong on the way, for the log
// (the message in error stays short, for the user): an archive that exists but cannot be opened
// and why, every member that is not in it (row, destination, size, CRC-32), a member that is
// there but damaged and why, and every loose file that is missing or short.
int load_rom_set(const rom_id_table& table, const char* romdir, int rev, rom_images& images, char* error,
                 size_t error_size, std::vector<std::string>* notes = nullptr);

// Writes the wide or narrow word of every patch row into image (a 64 KiB main image or CPU
// memory), high byte first.
void apply_widescreen(uint8_t* image, bool wide);

// The set's identity for recordings: each image's size and CRC-32 (main, bank 1, sound, mathbox,
// state PROM), the main image taken with its narrow patch words whatever the setting, so that
// both engines and both screen modes name a set alike.
void rom_images_identity(const rom_images& images, std::vector<uint32_t>& sizes, std::vector<uint32_t>& crcs);

struct widescreen_patch {
  uint16_t address, wide, narrow;
};
extern const widescreen_patch widescreen_patches[7];

// CRC-32 (the ZIP polynomial) of a buffer.
uint32_t crc32_of(const uint8_t* data, size_t size);

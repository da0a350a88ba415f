// ZIP archive reader: the ROM sets (from files) and the update's release archive (from memory).
// Stored and deflated members only; every field read from the archive is bounds-checked, member
// sizes are capped by the caller, and each member's CRC-32 is checked against its entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Largest file zip_open_file reads (the whole file is held in memory while the archive is open).
constexpr uint64_t zip_max_file_bytes = uint64_t{1} << 30;
// Longest member name accepted; an entry with a longer one makes the archive unreadable.
constexpr size_t zip_max_name_bytes = 4096;

// One central directory entry, as recorded (nothing here is checked against the data yet).
struct zip_entry {
  std::string name;
  uint32_t crc = 0;              // CRC-32 of the uncompressed data
  uint64_t compressed_size = 0;  // bytes of member data in the archive
  uint64_t size = 0;             // uncompressed bytes
  uint16_t method = 0;           // 0 stored, 8 deflated; others are refused on extraction
  uint16_t flags = 0;            // bit 0: encrypted
  uint64_t local_offset = 0;     // of the member's local header
  bool zip64 = false;            // a size or offset is the ZIP64 escape 0xFFFFFFFF
};

// An open archive. Opened from memory it points at the caller's bytes, which must outlive it;
// opened from a file it owns a copy of the file (and may then be copied or moved freely).
struct zip_archive {
  std::vector<uint8_t> owned;     // the file's bytes, when opened from a file
  const uint8_t* data = nullptr;  // the caller's bytes, when opened from memory
  size_t size = 0;
  uint64_t directory_offset = 0;   // member data must end before the central directory
  std::vector<zip_entry> entries;  // archive order
};

enum class zip_open_status { opened, absent, failed };

// Reads the end record and the central directory of size bytes at data. False, with error set
// ("Not a zip archive", "ZIP64 archives are not supported", ...), when it is not a usable archive.
bool zip_open_memory(const void* data, size_t size, zip_archive& archive, std::string& error);

// The same over the whole file at path. absent (error "No such file") when there is no file
// there, failed (error saying why) when it cannot be read or is not a usable archive.
zip_open_status zip_open_file(const std::string& path, zip_archive& archive, std::string& error);

// Extracts entry index into out (resized to its size). Refused, with error naming the member
// ("'x' is damaged: ...", "'x' claims N bytes, more than the limit of L", "'x' is encrypted, ..."),
// when the entry claims more than limit bytes, its data inflates to more than limit bytes or
// to another size than its entry says, its data runs past the member area, its CRC-32 differs,
// or it is encrypted, ZIP64 or compressed by a method other than stored or deflated.
bool zip_extract(const zip_archive& archive, size_t index, size_t limit, std::vector<uint8_t>& out, std::string& error);

// CRC-32 (the ZIP and PNG polynomial) of size bytes.
uint32_t zip_crc32(const uint8_t* data, size_t size);

// Save-state files: header, checksum, atomic write, checked read.
#include "shell/state_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/os_files.h"
#include "base/zip_reader.h"

namespace {

// A plain char array, not a string literal, so there is no closing zero and sizeof is exactly the
// 8 bytes that go into the file.
constexpr char magic[8] = {'C', 'V', 'S', 'T', 'A', 'T', 'E', '\x1A'};

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Each byte is widened before it is shifted: a uint8_t would become a signed int, and 0x80 << 24
// does not fit in one.
uint32_t get_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint64_t get_u64(const uint8_t* p) { return get_u32(p) | static_cast<uint64_t>(get_u32(p + 4)) << 32; }

}  // namespace

// The fields land at fixed offsets: version 8, name 12, pass 20, time 24, length 32, state 36.
// decode_state_file reads by these numbers, so a change of order or size here must be made there
// too. A 1000-byte state gives a 1040-byte file.
std::vector<uint8_t> encode_state_file(const char* game, const state_info& info,
                                       const std::vector<uint8_t>& machine_state) {
  std::vector<uint8_t> out(magic, magic + sizeof magic);
  put_u32(out, state_format_version);
  char name[8] = {};
  // A name of 8 characters or more fills the field and leaves no closing zero; the reader has to
  // allow for that.
  std::memcpy(name, game, std::min(std::strlen(game), sizeof name));
  out.insert(out.end(), name, name + sizeof name);
  put_u32(out, info.pass);
  const uint64_t t = static_cast<uint64_t>(info.saved_time);
  put_u32(out, static_cast<uint32_t>(t));
  put_u32(out, static_cast<uint32_t>(t >> 32));
  put_u32(out, static_cast<uint32_t>(machine_state.size()));
  out.insert(out.end(), machine_state.begin(), machine_state.end());
  put_u32(out, zip_crc32(out.data(), out.size()));
  return out;
}

// machine_state and info are written only after the last check has passed, so a refusal leaves
// both as the caller had them.
bool decode_state_file(const std::vector<uint8_t>& file, const char* game, std::vector<uint8_t>& machine_state,
                       std::string& why, state_info* info) {
  // The size comes first: it guarantees the 40 bytes that the fixed-offset reads below rely on.
  if (file.size() < state_header_size + 4 || std::memcmp(file.data(), magic, sizeof magic) != 0) {
    why = "not a save state";
    return false;
  }
  const uint8_t* p = file.data();
  const uint32_t version = get_u32(p + 8);
  const uint32_t length = get_u32(p + state_length_at);
  // The version is looked at first: a newer format may have another layout after it.
  if (version > state_format_version) {
    why = "written by a newer program (format " + std::to_string(version) + ", this program reads up to " +
          std::to_string(state_format_version) + ")";
    return false;
  }
  // The bound on length is tested before the sum, so a huge length cannot wrap the addition where
  // size_t has 32 bits.
  if (version == 0 || length > state_largest_body || file.size() != state_header_size + length + 4) {
    why = "damaged: the file is " + std::to_string(file.size()) + " bytes, its header says " +
          std::to_string(static_cast<uint64_t>(state_header_size) + length + 4);
    return false;
  }
  const size_t end = state_header_size + length;
  // Checked ahead of the name, so a damaged name field is reported as damage and not as another
  // game.
  if (zip_crc32(p, end) != get_u32(p + end)) {
    why = "damaged: its checksum does not match";
    return false;
  }
  // The ninth byte stays zero and ends a name that fills its field.
  char name[9] = {};
  std::memcpy(name, p + 12, 8);
  if (std::strncmp(name, game, 8) != 0) {
    why = std::string("saved from the game '") + name + "', not '" + game + "'";
    return false;
  }
  machine_state.assign(p + state_header_size, p + end);
  if (info) {
    info->pass = get_u32(p + 20);
    info->saved_time = static_cast<int64_t>(get_u64(p + 24));
  }
  return true;
}

bool write_state_file(const char* path, const char* game, const state_info& info,
                      const std::vector<uint8_t>& machine_state, std::string& why) {
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  const std::vector<uint8_t> bytes = encode_state_file(game, info, machine_state);
  const std::string temp = std::string(path) + ".tmp";
  errno = 0;
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f != nullptr;
  if (f) {
    // The bytes are synced before the rename below, so the final name does not come to stand for
    // data still waiting to be written.
    ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0 && sync_file(f);
    // fclose stands on the left of && so that the file is closed even when a write has failed.
    ok = std::fclose(f) == 0 && ok;
  }
  if (ok) ok = replace_file(temp.c_str(), path);
  if (!ok) {
    const int error = creation_error(path, errno);  // before the clean-up can change it
    // Removed only if this call opened it; this also covers a rename that failed.
    if (f) std::remove(temp.c_str());
    why = error ? std::strerror(error) : "?";
    return false;
  }
  return true;
}

bool read_state_file(const char* path, const char* game, std::vector<uint8_t>& machine_state, std::string& why,
                     state_info* info) {
  errno = 0;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    why = std::strerror(errno ? errno : ENOENT);
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t n = 0;
  // Bounded: a file far larger than any state is refused without being read whole.
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= state_largest_body + state_header_size + 4)
    bytes.insert(bytes.end(), chunk, chunk + n);
  // fread returns 0 both at the end and on an error, and ferror can tell them apart only before
  // fclose.
  const bool read_error = std::ferror(f) != 0;
  std::fclose(f);
  if (read_error) {
    why = "read error";
    return false;
  }
  return decode_state_file(bytes, game, machine_state, why, info);
}

// folder must end in a separator, as nothing is put between: "/exe/", "drv" and 1 give
// "/exe/sta/drv-1.sta".
std::string state_slot_path(const char* folder, const char* game, int slot) {
  return std::string(folder) + "sta/" + game + "-" + std::to_string(slot) + ".sta";
}

// ROM set loader.
#include "machine/board/rom_set.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include <zip.h>
#include <zlib.h>

const widescreen_patch widescreen_patches[7] = {
    {0x341C, 0x028A, 0x01E0}, {0x34B6, 0x028A, 0x01E0}, {0x35CE, 0x1D76, 0x1E20}, {0x3668, 0x1D76, 0x1E20},
    {0x33E8, 0x1DBE, 0x1E68}, {0x33F8, 0x022A, 0x0180}, {0xEB54, 0x01E4, 0x013A},
};

uint32_t crc32_of(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
}

void apply_widescreen(uint8_t* image, bool wide) {
  for (const widescreen_patch& p : widescreen_patches) {
    const uint16_t v = wide ? p.wide : p.narrow;
    image[p.address] = static_cast<uint8_t>(v >> 8);
    image[p.address + 1] = static_cast<uint8_t>(v);
  }
}

std::string parse_rom_id_table(const char* text, rom_id_table& table) {
  table.members.clear();
  std::istringstream in(text ? text : "");
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string size_text, dest_text;
    if (!(fields >> size_text)) continue;
    rom_member m{};
    char* end = nullptr;
    m.size = static_cast<uint32_t>(std::strtoul(size_text.c_str(), &end, 0));
    if (*end || m.size == 0 || !(fields >> dest_text))
      return "line " + std::to_string(number) + ": expected SIZE DEST:OFFSET CRC...";
    const auto colon = dest_text.find(':');
    const std::string kind = dest_text.substr(0, colon);
    if (kind == "main_banked") m.dest = rom_dest::main_banked;
    else if (kind == "main") m.dest = rom_dest::main;
    else if (kind == "sound") m.dest = rom_dest::sound;
    else if (kind == "mathbox") m.dest = rom_dest::mathbox;
    else if (kind == "avgprom") m.dest = rom_dest::avgprom;
    else return "line " + std::to_string(number) + ": unknown destination '" + kind + "'";
    m.offset = colon == std::string::npos ? 0 : static_cast<uint32_t>(std::strtoul(dest_text.c_str() + colon + 1, &end, 16));
    const uint32_t limit = m.dest == rom_dest::mathbox ? 0x1000 : m.dest == rom_dest::avgprom ? 0x100 : 0x10000;
    if (m.offset + m.size > limit || (m.dest == rom_dest::main_banked && m.size != 0x4000))
      return "line " + std::to_string(number) + ": member does not fit its destination";
    std::string crc;
    while (fields >> crc) {
      m.crcs.push_back(static_cast<uint32_t>(std::strtoul(crc.c_str(), &end, 16)));
      if (*end || crc.size() > 8) return "line " + std::to_string(number) + ": bad CRC '" + crc + "'";
    }
    if (m.crcs.empty()) return "line " + std::to_string(number) + ": no CRC given";
    table.members.push_back(std::move(m));
  }
  if (table.members.empty()) return "no members in the table";
  return "";
}

namespace {

struct zip_closer {
  void operator()(zip_t* z) const { zip_discard(z); }
};

// Reads member index into out (exactly size bytes) and checks its CRC itself.
bool extract(zip_t* z, zip_uint64_t index, uint8_t* out, uint32_t size, uint32_t crc) {
  zip_file_t* f = zip_fopen_index(z, index, 0);
  if (!f) return false;
  const zip_int64_t n = zip_fread(f, out, size);
  zip_fclose(f);
  return n == static_cast<zip_int64_t>(size) && crc32_of(out, size) == crc;
}

// First member (in archive order) with this size and CRC, extracted into out.
bool find_member(zip_t* z, uint32_t size, uint32_t crc, uint8_t* out) {
  const zip_int64_t count = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_CRC)) continue;
    if (st.size != size || st.crc != crc) continue;
    return extract(z, static_cast<zip_uint64_t>(i), out, size, crc);
  }
  return false;
}

uint8_t* destination(rom_images& img, const rom_member& m, uint8_t* scratch) {
  switch (m.dest) {
    case rom_dest::main_banked: return scratch;
    case rom_dest::main: return img.main + m.offset;
    case rom_dest::sound: return img.sound + m.offset;
    case rom_dest::mathbox: return img.mathbox + m.offset;
    case rom_dest::avgprom: return img.avgprom + m.offset;
  }
  return nullptr;
}

void fill_images(rom_images& img) {
  std::memset(img.main, 0xFF, sizeof img.main);
  std::memset(img.bank1, 0x00, sizeof img.bank1);
  std::memset(img.sound, 0xFF, sizeof img.sound);
  std::memset(img.mathbox, 0x00, sizeof img.mathbox);
  std::memset(img.avgprom, 0x00, sizeof img.avgprom);
}

int load_loose(const char* romdir, int rev, rom_images& img, char* error, size_t error_size) {
  const struct {
    const char* name;
    uint8_t* dest;
    uint32_t size;
  } files[] = {{rev == 1 ? "corvane_main_rev1.bin" : "corvane_main_rev2.bin", img.main, 0x10000},
               {"corvane_bank1.bin", img.bank1, 0x2000},
               {"corvane_sound.bin", img.sound, 0x10000},
               {"corvane_mathbox.bin", img.mathbox, 0x1000},
               {"corvane_avgprom.bin", img.avgprom, 0x100}};
  for (const auto& f : files) {
    const std::string path = std::string(romdir) + "/" + f.name;
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) {
      std::snprintf(error, error_size,
                    "No ROMs found in %s\n\nPut your own MAME 'corvane' ROM set (corvane.zip) in that folder.", romdir);
      return 1;
    }
    const size_t n = std::fread(f.dest, 1, f.size, fp);
    std::fclose(fp);
    if (n < f.size) {
      std::snprintf(error, error_size, "%s is %u bytes, expected %u", path.c_str(), static_cast<unsigned>(n),
                    static_cast<unsigned>(f.size));
      return 1;
    }
  }
  img.revision = rev == 1 ? 1 : 2;
  return 0;
}

}  // namespace

int load_rom_set(const rom_id_table& table, const char* romdir, int rev, rom_images& img, char* error,
                 size_t error_size) {
  fill_images(img);
  if (table.members.empty()) return load_loose(romdir, rev, img, error, error_size);  // no archive rows known
  const std::string archive = std::string(romdir) + "/corvane.zip";
  int zip_error = 0;
  std::unique_ptr<zip_t, zip_closer> z(zip_open(archive.c_str(), ZIP_RDONLY, &zip_error));
  if (!z) return load_loose(romdir, rev, img, error, error_size);

  std::vector<uint8_t> scratch(0x4000, 0);
  int set_revision = 2;
  for (const rom_member& m : table.members) {
    uint8_t* out = destination(img, m, scratch.data());
    bool found = false;
    for (size_t k = 0; k < m.crcs.size() && !found; ++k) {
      found = find_member(z.get(), m.size, m.crcs[k], out);
      if (found && m.dest == rom_dest::main_banked) set_revision = k == 0 ? 2 : 1;
    }
    if (!found) {
      std::snprintf(error, error_size, "%s is not a complete MAME 'corvane' ROM set", archive.c_str());
      return 1;
    }
  }
  std::memcpy(img.main + 0x6000, scratch.data(), 0x2000);
  std::memcpy(img.bank1, scratch.data() + 0x2000, 0x2000);
  std::memcpy(img.sound + 0xC000, img.sound + 0x4000, 0x4000);
  img.revision = set_revision;
  const int wanted = rev == 1 ? 1 : 2;
  if (set_revision != wanted) {
    img.main[0x6164] = static_cast<uint8_t>(0xB0 + (wanted != 2 ? 1 : 0));
    img.main[0x7A7C] = static_cast<uint8_t>(0x9C + (wanted == 2 ? 1 : 0));
  }
  return 0;
}

// ROM set loader.
#include "machine/board/rom_set.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <utility>

#include "base/table_text.h"
#include "base/zip_reader.h"
#include "machine/board/rom_search_help.h"

// Fills the board's ROM images from a zip archive, whose members are recognised by size and CRC,
// or from five loose files. A text table says where each member goes: choose_corvane_rom_table
// picks its source, parse_rom_id_table turns it into rows, and load_rom_set uses those rows. An
// empty table, or an archive that cannot be opened, leads to the loose files instead. The
// int-returning loaders give 0 for success, or 1 with one message in error, while the optional
// notes collect the details. The widescreen patches are applied separately, and the identity CRCs
// are taken with them set to narrow.
const widescreen_patch widescreen_patches[7] = {
    {0x341C, 0x028A, 0x01E0}, {0x34B6, 0x028A, 0x01E0}, {0x35CE, 0x1D76, 0x1E20}, {0x3668, 0x1D76, 0x1E20},
    {0x33E8, 0x1DBE, 0x1E68}, {0x33F8, 0x022A, 0x0180}, {0xEB54, 0x01E4, 0x013A},
};

uint32_t crc32_of(const uint8_t* data, size_t size) { return zip_crc32(data, size); }

// Writes one of two values at each address whichever way it is called, so it can be repeated or
// switched back at will. The bytes already there are not compared first. The high byte goes to the
// lower address, the 6809's order, and the image must reach at least EB55.
void apply_widescreen(uint8_t* image, bool wide) {
  for (const widescreen_patch& p : widescreen_patches) {
    const uint16_t v = wide ? p.wide : p.narrow;
    image[p.address] = static_cast<uint8_t>(v >> 8);
    image[p.address + 1] = static_cast<uint8_t>(v);
  }
}

namespace {

// Bytes of the image a member is written into (the banked member's halves go to the main image).
uint32_t destination_size(rom_dest dest) {
  switch (dest) {
    case rom_dest::mathbox: return sizeof(rom_images::mathbox);
    case rom_dest::avgprom: return sizeof(rom_images::avgprom);
    case rom_dest::main_banked:
    case rom_dest::main:
    case rom_dest::sound: break;
  }
  return 0x10000;
}

// The sum is taken in 64 bits so that no offset can wrap around into the image.
bool member_fits(const rom_member& m) {
  // A banked member must be exactly 4000 hex bytes because the loader splits it into two halves of
  // 2000. For the others the end may touch the limit: offset E000 with size 2000 gives 10000 and
  // fits main, while offset E001 does not.
  if (m.size == 0 || (m.dest == rom_dest::main_banked && m.size != 0x4000)) return false;
  return uint64_t{m.offset} + m.size <= destination_size(m.dest);
}

}  // namespace

// Reads one row per line: "8192 main:8000 1A2B3C4D" loads 2000 hex bytes at main 8000-9FFF. The
// size is decimal, the offset and CRCs are hexadecimal. Returns "" on success, otherwise the first
// problem; rows read before the bad line then remain in the table.
std::string parse_rom_id_table(const char* text, rom_id_table& table) {
  table.members.clear();
  std::istringstream in(text ? text : "");
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so the number in a message matches the line in the
    // file.
    ++number;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string size_text, dest_text;
    if (!(fields >> size_text)) continue;
    if (!(fields >> dest_text)) return where + "expected SIZE DEST:OFFSET CRC...";
    // Zeroed so that a destination written without a colon starts at offset 0.
    rom_member m{};
    if (!parse_plain_decimal(size_text, m.size) || m.size == 0) return where + "bad size '" + size_text + "'";
    const auto colon = dest_text.find(':');
    const std::string kind = dest_text.substr(0, colon);
    if (kind == "main_banked") m.dest = rom_dest::main_banked;
    else if (kind == "main") m.dest = rom_dest::main;
    else if (kind == "sound") m.dest = rom_dest::sound;
    else if (kind == "mathbox") m.dest = rom_dest::mathbox;
    else if (kind == "avgprom") m.dest = rom_dest::avgprom;
    else return where + "unknown destination '" + kind + "'";
    if (colon != std::string::npos) {
      const std::string offset_text = dest_text.substr(colon + 1);
      if (!parse_plain_hex(offset_text, m.offset)) return where + "bad offset '" + offset_text + "'";
    }
    if (!member_fits(m)) return where + "member does not fit its destination";
    std::string crc;
    // The order of the CRCs carries meaning: they are tried from left to right, and for a
    // main_banked row the position of the match tells the revision. Eight hex digits fill the 32
    // bits, so a longer one is refused.
    while (fields >> crc) {
      uint32_t value = 0;
      if (crc.size() > 8 || !parse_plain_hex(crc, value)) return where + "bad CRC '" + crc + "'";
      m.crcs.push_back(value);
    }
    if (m.crcs.empty()) return where + "no CRC given";
    table.members.push_back(std::move(m));
  }
  // A table file with nothing but comments is therefore an error; it does not switch the loader to
  // the loose files.
  if (table.members.empty()) return "no members in the table";
  return "";
}

// A table file in the ROM folder replaces the built-in text as a whole; rows are not merged. Only
// an absent file falls back to the built-in text: one that exists but cannot be read or parsed is
// an error. romdir must not be null.
int choose_corvane_rom_table(const char* builtin_text, const char* romdir, rom_id_table& table, char* error,
                             size_t error_size) {
  const std::string path = std::string(romdir) + "/corvane-romset.txt";
  std::string text;
  int reason = 0;
  switch (read_text_file(path, text, reason)) {
    case file_result::absent: {
      // Without built-in text the result is 0 with no rows, which load_rom_set takes as "loose
      // files only". Clearing keeps rows from an earlier call out of that decision.
      table.members.clear();
      if (!builtin_text || !builtin_text[0]) return 0;
      const std::string problem = parse_rom_id_table(builtin_text, table);
      if (problem.empty()) return 0;
      std::snprintf(error, error_size, "ROM identification table: %s", problem.c_str());
      return 1;
    }
    case file_result::unreadable:
      std::snprintf(error, error_size, "cannot read %s: %s", path.c_str(), std::strerror(reason));
      return 1;
    case file_result::read: break;
  }
  const std::string problem = parse_rom_id_table(text.c_str(), table);
  if (problem.empty()) return 0;
  std::snprintf(error, error_size, "%s: %s", path.c_str(), problem.c_str());
  return 1;
}

namespace {

void note(std::vector<std::string>* notes, std::string text) {
  if (notes) notes->push_back(std::move(text));
}

enum class member_result { loaded, absent, damaged };

// First member (in archive order) with this size and CRC, extracted into out; its name and why
// it could not be read when damaged ("'name' is damaged: ...").
member_result find_member(const zip_archive& z, uint32_t size, uint32_t crc, uint8_t* out, std::string& name,
                          std::string& why) {
  // Member names play no part in the match, so renamed files are still found. The first entry that
  // matches decides the result, even when it turns out damaged.
  for (size_t i = 0; i < z.entries.size(); ++i) {
    const zip_entry& e = z.entries[i];
    if (e.zip64 || e.size != size || e.crc != crc) continue;
    name = e.name;
    return extract_checked(z, i, out, size, crc, &why) ? member_result::loaded : member_result::damaged;
  }
  return member_result::absent;
}

const char* destination_name(rom_dest dest) {
  switch (dest) {
    case rom_dest::main_banked: return "main_banked";
    case rom_dest::main: return "main";
    case rom_dest::sound: return "sound";
    case rom_dest::mathbox: return "mathbox";
    case rom_dest::avgprom: return "avgprom";
  }
  return "?";
}

// "member 2 (main:8000, 8192 bytes, CRC 1A2B3C4D)": a row of the table as the log names it.
std::string member_text(size_t row, const rom_member& m) {
  char text[128];
  int at = std::snprintf(text, sizeof text, "member %zu (%s:%X, %u bytes, CRC", row + 1, destination_name(m.dest),
                         static_cast<unsigned>(m.offset), static_cast<unsigned>(m.size));
  // snprintf returns the length it would have needed, so at can pass the end of the buffer. The
  // test on at then ends the loop before the remaining size could wrap around; a long CRC list is
  // simply cut short.
  for (size_t k = 0; k < m.crcs.size() && at < static_cast<int>(sizeof text); ++k)
    at += std::snprintf(text + at, sizeof text - static_cast<size_t>(at), "%s %08X", k ? " or" : "",
                        static_cast<unsigned>(m.crcs[k]));
  return std::string(text) + ")";
}

// The offsets are used as they are, so member_fits must have accepted the row. A banked member
// goes to scratch because its halves belong to two images; its offset is not used.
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

// The parts of the images the board runs from, which the rows of a table must load between them
// (the second bank only a main_banked row loads).
struct needed_region {
  // Both ends are inclusive. For main_banked they count from the start of the second bank, not
  // from a main address.
  rom_dest dest;
  uint32_t first, last;
};
// Parts left out here may stay unloaded and keep their fill: main 4000-5FFF, for example, stays FF
// without an error.
constexpr needed_region needed_regions[] = {
    {rom_dest::main, 0x3000, 0x3FFF},  {rom_dest::main, 0x6000, 0xFFFF},  {rom_dest::main_banked, 0x0000, 0x1FFF},
    {rom_dest::sound, 0x4000, 0x7FFF}, {rom_dest::mathbox, 0x000, 0xFFF}, {rom_dest::avgprom, 0x00, 0xFF},
};

// The first run of bytes of a needed region that no row loads, as "main:A000-BFFF" (or "the
// second bank (a main_banked row)"); "" when the rows load every one.
std::string table_gap(const rom_id_table& table) {
  // One flag per image byte, in vectors as large as the images. mark does not check its range, so
  // the rows must have passed member_fits.
  std::vector<uint8_t> main(0x10000), bank(0x2000), sound(0x10000), mathbox(0x1000), avgprom(0x100);
  auto mark = [](std::vector<uint8_t>& image, uint32_t offset, uint32_t size) {
    std::fill(image.begin() + offset, image.begin() + offset + size, uint8_t{1});
  };
  for (const rom_member& m : table.members) {
    switch (m.dest) {
      // One banked row covers two regions: its first half counts as main 6000-7FFF, its second as
      // the bank.
      case rom_dest::main_banked:
        mark(main, 0x6000, 0x2000);
        mark(bank, 0, 0x2000);
        break;
      case rom_dest::main: mark(main, m.offset, m.size); break;
      case rom_dest::sound: mark(sound, m.offset, m.size); break;
      case rom_dest::mathbox: mark(mathbox, m.offset, m.size); break;
      case rom_dest::avgprom: mark(avgprom, m.offset, m.size); break;
    }
  }
  for (const needed_region& r : needed_regions) {
    const std::vector<uint8_t>& loaded = r.dest == rom_dest::main_banked ? bank
                                         : r.dest == rom_dest::main      ? main
                                         : r.dest == rom_dest::sound     ? sound
                                         : r.dest == rom_dest::mathbox   ? mathbox
                                                                         : avgprom;
    // With rows for main 6000-9FFF and C000-FFFF, at stops at A000 and end at BFFF. Testing end <
    // r.last first keeps the look at end + 1 inside the region.
    uint32_t at = r.first;
    while (at <= r.last && loaded[at]) ++at;
    if (at > r.last) continue;
    if (r.dest == rom_dest::main_banked) return "the second bank of main:6000-7FFF (a main_banked row)";
    uint32_t end = at;
    while (end < r.last && !loaded[end + 1]) ++end;
    char text[64];
    if (end == at) std::snprintf(text, sizeof text, "%s:%X", destination_name(r.dest), static_cast<unsigned>(at));
    else
      std::snprintf(text, sizeof text, "%s:%X-%X", destination_name(r.dest), static_cast<unsigned>(at),
                    static_cast<unsigned>(end));
    return text;
  }
  return "";
}

// These values remain wherever no row or file puts a byte.
void fill_images(rom_images& img) {
  std::memset(img.main, 0xFF, sizeof img.main);
  std::memset(img.bank1, 0x00, sizeof img.bank1);
  std::memset(img.sound, 0xFF, sizeof img.sound);
  std::memset(img.mathbox, 0x00, sizeof img.mathbox);
  std::memset(img.avgprom, 0x00, sizeof img.avgprom);
}

// The first file that fails decides the message; the files after it are still looked at, so
// that the notes list every one that is missing or short.
int load_loose(const char* romdir, int rev, rom_images& img, char* error, size_t error_size,
               std::vector<std::string>* notes) {
  // Any rev other than 1 selects the revision 2 file.
  const char* const main_file = rev == 1 ? "corvane_main_rev1.bin" : "corvane_main_rev2.bin";
  const struct {
    const char* name;
    uint8_t* dest;
    uint32_t size;
  } files[] = {{main_file, img.main, 0x10000},
               {"corvane_bank1.bin", img.bank1, 0x2000},
               {"corvane_sound.bin", img.sound, 0x10000},
               {"corvane_mathbox.bin", img.mathbox, 0x1000},
               {"corvane_avgprom.bin", img.avgprom, 0x100}};
  bool failed = false;
  for (const auto& f : files) {
    const std::string path = std::string(romdir) + "/" + f.name;
    // Cleared so that the note cannot show an error left over from an earlier call.
    errno = 0;
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) {
      note(notes, "cannot open " + path + ": " + std::strerror(errno));
      if (!failed)
        std::snprintf(error, error_size,
                      "No ROMs found in %s\n\nPut your own MAME 'corvane' ROM set (corvane.zip) in that folder.\n\n"
                      "Or put its loose images there: %s, corvane_bank1.bin, corvane_sound.bin, "
                      "corvane_mathbox.bin and corvane_avgprom.bin.%s",
                      romdir, main_file, rom_search_help(romdir).c_str());
      failed = true;
      continue;
    }
    // Reads at most the image's size: a longer file is accepted and its tail ignored, while a
    // shorter one fails below.
    const size_t n = std::fread(f.dest, 1, f.size, fp);
    std::fclose(fp);
    if (n < f.size) {
      char text[512];
      std::snprintf(text, sizeof text, "%s is %u bytes, expected %u", path.c_str(), static_cast<unsigned>(n),
                    static_cast<unsigned>(f.size));
      note(notes, text);
      // Passed through "%s" because the text holds a path, whose percent signs must not be read as
      // formats.
      if (!failed) std::snprintf(error, error_size, "%s", text);
      failed = true;
    }
  }
  if (failed) return 1;
  // No CRC is checked for loose files, so the revision rests on which file name was asked for.
  img.revision = rev == 1 ? 1 : 2;
  return 0;
}

}  // namespace

int load_rom_set(const rom_id_table& table, const char* romdir, int rev, rom_images& img, char* error,
                 size_t error_size, std::vector<std::string>* notes) {
  // Comes before every check, so even a call that fails wipes what img held before. After a
  // failure the images may be partly loaded and must not be run.
  fill_images(img);
  for (size_t row = 0; row < table.members.size(); ++row) {
    // Checked for the whole table up front, because table_gap and destination use offsets and
    // sizes without checking them.
    if (!member_fits(table.members[row])) {
      std::snprintf(error, error_size, "ROM identification table: member %zu does not fit its destination", row + 1);
      return 1;
    }
  }
  if (table.members.empty()) return load_loose(romdir, rev, img, error, error_size, notes);  // no archive rows known
  const std::string archive = std::string(romdir) + "/corvane.zip";
  zip_archive z;
  std::string why_not;
  const zip_open_status opened = zip_open_file(archive, z, why_not);
  if (opened != zip_open_status::opened) {
    // A missing archive is the ordinary way to the loose files; any other failure is worth a line.
    if (opened == zip_open_status::failed)
      note(notes, "cannot open " + archive + ": " + why_not + "; trying the loose image files");
    return load_loose(romdir, rev, img, error, error_size, notes);
  }

  // Without this check, a table lacking a row would load "successfully" and leave fill bytes where
  // the board expects code or data. It also ensures at least one main_banked row from here on.
  if (const std::string gap = table_gap(table); !gap.empty()) {
    std::snprintf(error, error_size, "ROM identification table: no row loads %s", gap.c_str());
    return 1;  // before anything is written
  }

  // Every row is looked for, so that the notes name all members that are missing or damaged.
  std::vector<uint8_t> scratch(0x4000, 0);
  int set_revision = 2;
  bool complete = true;
  for (size_t row = 0; row < table.members.size(); ++row) {
    const rom_member& m = table.members[row];
    uint8_t* out = destination(img, m, scratch.data());
    member_result found = member_result::absent;
    std::string name, why, damage;
    // Tries the row's CRCs until one loads. A damaged match does not end the search, since another
    // listed CRC may still load.
    for (size_t k = 0; k < m.crcs.size() && found != member_result::loaded; ++k) {
      const member_result r = find_member(z, m.size, m.crcs[k], out, name, why);
      if (r == member_result::loaded && m.dest == rom_dest::main_banked) {
        // The first CRC of a main_banked row stands for revision 2, any later one for revision 1.
        set_revision = k == 0 ? 2 : 1;
        // Its halves go where they belong now, so that a later row placing main bytes wins.
        std::memcpy(img.main + 0x6000, scratch.data(), 0x2000);
        std::memcpy(img.bank1, scratch.data() + 0x2000, 0x2000);
      }
      // Keeps the first reason, which is used only if no other CRC of the row loads.
      if (r == member_result::damaged && damage.empty()) damage = why;
      if (r != member_result::absent) found = r;
    }
    if (found == member_result::loaded) continue;
    complete = false;
    note(notes, archive + ": " + member_text(row, m) +
                    (damage.empty() ? std::string(" is not in the archive") : ": " + damage));
  }
  if (!complete) {
    std::snprintf(error, error_size, "%s is not a complete MAME 'corvane' ROM set%s", archive.c_str(),
                  rom_search_help(romdir).c_str());
    return 1;
  }
  // Repeats the 16K at C000-FFFF, so the byte at 7FFE also appears at FFFE. It has to follow the
  // row loop, and it replaces anything a row placed there.
  std::memcpy(img.sound + 0xC000, img.sound + 0x4000, 0x4000);  // rows loaded all of 4000-7FFF
  img.revision = set_revision;
  const int wanted = rev == 1 ? 1 : 2;
  // The archive holds the other revision, so two bytes in main's 6000-7FFF are set for the wanted
  // one: B1 and 9C for revision 1, B0 and 9D for revision 2. Both pairs add up to 14D, so a plain
  // byte sum over the range is the same for either. This must come after the banked half is copied
  // there.
  if (set_revision != wanted) {
    img.main[0x6164] = static_cast<uint8_t>(0xB0 + (wanted != 2 ? 1 : 0));
    img.main[0x7A7C] = static_cast<uint8_t>(0x9C + (wanted == 2 ? 1 : 0));
  }
  return 0;
}

// Works on a copy of main with the narrow values put in, so the CRC is the same whether or not
// widescreen is applied, and the caller's images stay untouched. Both lists use the same order:
// main, bank1, sound, mathbox, avgprom.
void rom_images_identity(const rom_images& i, std::vector<uint32_t>& sizes, std::vector<uint32_t>& crcs) {
  std::vector<uint8_t> main(i.main, i.main + sizeof i.main);
  apply_widescreen(main.data(), false);
  sizes = {sizeof i.main, sizeof i.bank1, sizeof i.sound, sizeof i.mathbox, sizeof i.avgprom};
  crcs = {zip_crc32(main.data(), main.size()), zip_crc32(i.bank1, sizeof i.bank1), zip_crc32(i.sound, sizeof i.sound),
          zip_crc32(i.mathbox, sizeof i.mathbox), zip_crc32(i.avgprom, sizeof i.avgprom)};
}
